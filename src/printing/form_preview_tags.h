#pragma once

#include "controls/lazy_insides.h"
#include "printer_page.h"
#include "tag_data.h"

#include <QList>
#include <QMap>
#include <QPoint>
#include <QSize>
#include <QSpinBox>
#include <QWidget>
#include <optional>

class QAction;
class QLabel;
class QPainter;
class QPrinter;
class QScrollArea;
class QToolBar;
class TSLabel;
class TFormPreView;

// The scale box: whole per cents, at most three characters. Any text may be typed; the drawing
// reads it by its own rule (above 200 is 200, below 70 or not a number is 70).
class PercentSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit PercentSpinBox(QWidget *parent = nullptr);
    QValidator::State validate(QString &input, int &pos) const override;
};

// The white page the tags are laid out on; every repaint draws them.
class TagPagePanel : public QWidget
{
    Q_OBJECT
public:
    explicit TagPagePanel(TFormPreView *form, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TFormPreView *m_form;
};

// The price-tag window: lays the tags out on an A4 page at the chosen scale, shows and prints them.
class TFormPreView : public QWidget
{
    Q_OBJECT
    // Before the parts below: reaching one builds the insides.
    LazyInsides m_insides{[this] { buildInsides(); }};

public:
    explicit TFormPreView(QWidget *parent = nullptr);
    ~TFormPreView() override;

    static TFormPreView *instance();

    LazyPart<QToolBar> toolBar{m_insides};
    LazyPart<QAction> preScreen{m_insides};  // "Вывод на экран"
    LazyPart<QAction> setPrinter{m_insides}; // "Установки принтера"
    LazyPart<QAction> doPrint{m_insides};    // "Печатать"
    LazyPart<QAction> savePdf{m_insides};    // "Сохранить в PDF"
    LazyPart<QLabel> lbScale{m_insides};
    LazyPart<PercentSpinBox> spPercent{m_insides};
    LazyPart<TagPagePanel> tagPanel{m_insides};
    LazyPart<TSLabel> SLabel{m_insides}; // the template

    // Printer page / logical page, from when the window was created (or the printer last set up).
    double ScaleX = 1.0;
    double ScaleY = 1.0;

    // Replaces the tag list with the rows of the query the caller set up. A row whose columns
    // cannot be read gives no tag; a database error reaches the caller.
    void LoadTags(TagRowSource &source);
    void ClearTags() { m_tags.clear(); }
    const QList<TagEntry> &tags() const { return m_tags; }

    // Draws all tags on the page panel's painter (the template scaled as for the drawing).
    void DrawTags(QPainter *painter);
    // The logical position of tag I with the frame as it stands now.
    QPoint TagPosition(int I) const;

    // The whole drawing of a repaint: the scale from the box, stored, the template scaled, the tags.
    void drawPage(QPainter *painter);
    // The scale the box's text stands for: 70 to 200; not a whole number counts as 70.
    static int percentFromText(const QString &text);

    void preScreenExecute();
    void setPrinterExecute();
    void doPrintExecute();
    void savePdfExecute();
    // Prints the tags page by page on printer, at the scales given.
    void printTags(QPrinter *printer, double scaleX, double scaleY);
    // Asks the shared printer again: scales, PageHeight and the printing actions.
    void FitToPrinter();
    // Fits once: a window made before the printer was opened asks it when first shown or printing.
    void ensureFitted()
    {
        if (!m_fitted)
            FitToPrinter();
    }

    // The layout of the last drawing.
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    int tagsPerPage() const { return m_perPage; }
    int drawnPercent() const { return m_drawnPercent; }

    // Test hook: every tag drawn (preview page 0, printed pages from 1) and every page line.
    struct DrawnTag
    {
        int index = 0;
        QPoint position;
        QSize size;
        int page = 0;
        QMap<QString, QString> texts;
    };
    void setRecorder(QList<DrawnTag> *tags, QList<int> *pageLines = nullptr)
    {
        m_recorder = tags;
        m_pageLines = pageLines;
    }

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    // Esc closes the window, as it closes the dialogs.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Scales, PageHeight and the printing actions for this page; none: no printer answered.
    void fitToPage(const std::optional<PrinterPage> &page);
    // The template, the tool bar and the page: when first shown or used, not at start-up.
    void buildInsides();
    void computeLayout();
    void fillTemplate(int index);
    void applyScale(int percent);

    QList<TagEntry> m_tags;
    int m_columns = 0;
    int m_rows = 0;
    int m_perPage = 0;
    int m_drawnPercent = 0;
    int m_storedPercent = -1;
    bool m_printerAnswered = false;
    bool m_fitted = false;
    QList<DrawnTag> *m_recorder = nullptr;
    QList<int> *m_pageLines = nullptr;
};
