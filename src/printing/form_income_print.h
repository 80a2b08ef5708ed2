#pragma once

#include "controls/lazy_insides.h"
#include "list_page_scheme.h"
#include "preview_panel.h"

#include <QDialog>

class QAction;
class QScrollArea;
class QToolBar;

// The print preview that every list window shares: the page panel below a tool bar. A list
// window sets the caption and the panel's two routines, then shows it modally.
class TFormIncomePrint : public QDialog
{
    Q_OBJECT
    // Before the parts below: reaching one builds the insides.
    LazyInsides m_insides{[this] { buildInsides(); }};

public:
    explicit TFormIncomePrint(QWidget *parent = nullptr);
    ~TFormIncomePrint() override;

    // The window of the run, once created.
    static TFormIncomePrint *instance();

    LazyPart<QToolBar> toolBar{m_insides};
    LazyPart<QAction> PrintSeparator{m_insides}; // separator
    LazyPart<QAction> ChoosePrinter{m_insides};  // "Выбор принтера"
    LazyPart<QAction> PrintPages{m_insides};     // "Печать"
    LazyPart<QAction> SavePdf{m_insides};        // "Сохранить в PDF"
    LazyPart<TPreViewPanel> PreviewPanel{m_insides};
    QScrollArea *scrollArea() const { return m_scroll; }

    void ChoosePrinterClick(); // the printer set-up dialog, then FitToPrinter
    void PrintClick();         // the print routine
    void SavePdfClick();       // the same draw routine into a PDF file

    // Sets the caption and the two routines; the caller then shows the window (exec()).
    void prepare(const QString &caption, TPreViewPanel::TOnPreViewPanel fill,
                 TPreViewPanel::TOnPreViewPanel print = {});
    // The same for a list printed in the page scheme of the printed lists.
    void preparePrintedList(const QString &caption, const PrintedList &doc);
    // Shows such a list modally, then forgets it: the list may close before the preview is used again.
    void showPrintedList(const QString &caption, const PrintedList &doc);

    void setVisible(bool visible) override;

private:
    // The tool bar and the page panel: when first shown or used, not at start-up.
    void buildInsides();
    void updateActions();

    LazyPart<QScrollArea> m_scroll{m_insides};
};
