#pragma once

#include <QFont>
#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QPrinter;
struct PrinterPage;

// The printer's page height in printer units; the page-break test of every printed list reads
// it. A4 at 300 dots per inch until a printer answers.
constexpr int DefaultPageHeight = 3508;
constexpr int DefaultResolution = 300;
extern int PageHeight;

// The page on the screen that a list is drawn on, and the bridge to the printer: the same draw
// routine places every text in logical units (one unit is one pixel of this panel) and the panel
// scales them to the printer. The logical page is 604 × 855, or 855 × 604 in landscape.
class TPreViewPanel : public QWidget
{
    Q_OBJECT
public:
    // Sender is the panel when drawing the preview, none when drawing on the printer.
    using TOnPreViewPanel = std::function<void(TPreViewPanel *sender)>;

    static constexpr int PortraitWidth = 604;
    static constexpr int PortraitHeight = 855;

    explicit TPreViewPanel(QWidget *parent = nullptr);
    ~TPreViewPanel() override;

    TOnPreViewPanel OnFillEvent;  // draws the page
    TOnPreViewPanel OnPrintEvent; // prints the document

    double ScaleX = 1.0; // printer page width in printer units / panel width
    double ScaleY = 1.0; // printer page height / panel height

    // Sizes the panel after the shared printer and sets the scales and PageHeight.
    void FitToPrinter();
    // Fits once: a panel made before the printer was opened asks it when first shown or printed.
    void ensureFitted()
    {
        if (!m_fitted)
            FitToPrinter();
    }
    // The same for a page the caller knows; none means no printer could be asked (then the page
    // takes the orientation the shared printer is set to).
    void FitToPage(const std::optional<PrinterPage> &page);
    // Whether the last fitting found a printer that answered (else both scales are 1.0).
    bool printerAnswered() const { return m_printerAnswered; }
    // How large the printed type is against the preview's at the same point size: a point on the
    // paper in logical units over a point on the screen. Below 1 for a usual page: the printer's
    // type is smaller.
    double printTypeScale() const;
    // The page height in logical units, as the page-break test reads it.
    double usablePageHeight() const { return PageHeight / ScaleY; }

    // Draws Text at logical (X, Y) (its top left) on the preview or, scaled, on the printer;
    // returns the width of Text on the preview canvas. A font given becomes that canvas's font.
    int TextOutAt(int X, int Y, bool ToPrinter, const QFont *Font, const QString &Text);
    void PrintTextOut(int X, int Y, const QFont *Font, const QString &Text);
    QFont CanvasFont(bool ToPrinter) const;
    void SetCanvasFont(const QFont &Font, bool ToPrinter);
    // Width of Text in the canvas's font and units (printer units for the printer).
    int TextWidthOn(const QString &Text, bool ToPrinter) const;
    // Width on the preview canvas in a font of the caller's.
    int previewTextWidth(const QString &Text, const QFont &font) const;
    // Width of Text in font as it prints, in logical units: the type's own measure in points, at the
    // size a point has on the page printed to (the print job's, else the page fitted to, else the PDF
    // writer's of "Сохранить в PDF"). The same on both canvases, so the preview is laid out as the
    // paper; the screen's own measure of that point size is larger.
    double printedTextWidth(const QString &Text, const QFont &font) const;
    // Text cut with "…" to print within width logical units; as it is when it fits.
    QString printedElidedText(const QString &Text, const QFont &font, double width) const;

    // Print jobs on the print target (the shared printer unless redirected).
    QPrinter *printTarget() const;
    void setPrintTarget(QPrinter *printer); // none: back to the shared printer
    // Raises TarvinError when the printer refuses the job.
    void BeginPrintJob(const QString &documentName = {});
    // False when the printer refused the page; the caller decides whether that matters.
    bool NewPage();
    void EndPrintJob();
    bool printing() const { return m_printPainter != nullptr; }
    // The default print routine: a job, the draw routine without a sender, the end of the job.
    void PrintDocument(const QString &documentName = {});
    // The same with a draw routine of the caller's; an error it throws abandons the job.
    void PrintDocument(const QString &documentName, const std::function<void()> &draw);
    // Measures as the print target will print, with no job begun: a document laid out meanwhile
    // lies out as it would inside the job, and nothing has reached the printer yet.
    class LayoutForPrinter
    {
    public:
        explicit LayoutForPrinter(TPreViewPanel &panel);
        ~LayoutForPrinter();
        LayoutForPrinter(const LayoutForPrinter &) = delete;
        LayoutForPrinter &operator=(const LayoutForPrinter &) = delete;

    private:
        TPreViewPanel &m_panel;
        QPrinter *m_before;
    };
    // Runs the print routine into a PDF file, with the page and scales of that file for the
    // duration, so a store without a printer still gets its paper.
    void SaveToPdf(const QString &fileName, const QString &documentName = {});

    // Test hook: every TextOutAt call (logical position, text, target and printed page).
    struct TextOut
    {
        int x = 0;
        int y = 0;
        QString text;
        bool toPrinter = false;
        int page = 0; // 0 in the preview; 1, 2 ... on the printer
        QFont font;
        QPoint device; // where it went on the device: printer units on the printer
    };
    void setRecorder(QList<TextOut> *recorder) { m_recorder = recorder; }

    // The current painter of a canvas (none outside a paint or a print job); for drawing lines.
    QPainter *previewPainter() const { return m_previewPainter; }
    QPainter *printerPainter() const { return m_printPainter.get(); }
    int printedPage() const { return m_page; }

signals:
    void fitted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void abandonPrintJob();
    void drawText(QPainter *painter, const QFont &font, int x, int y, const QString &text) const;

    bool m_printerAnswered = false;
    bool m_fitted = false;
    // A printed point in logical units.
    double printedPointSize() const;
    int m_pageResolution = 0;          // of the page fitted to; 0 when not known
    mutable double m_pdfPointSize = 0; // a point on the PDF writer's page; 0: not asked yet
    QFont m_previewFont;
    QFont m_printerFont;
    QPainter *m_previewPainter = nullptr;
    std::unique_ptr<QPainter> m_printPainter;
    QPrinter *m_targetPrinter = nullptr;
    QPrinter *m_jobPrinter = nullptr;
    int m_page = 0;
    QList<TextOut> *m_recorder = nullptr;
};
