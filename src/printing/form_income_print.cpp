/*
 * Shows a page panel in a scroll area under a tool bar and lets the user print it or save it as a
 * PDF. What is drawn and printed comes from outside: prepare stores a fill routine and a print
 * routine on the panel, which call for them later. The panel's fitted signal brings the print
 * button in line with the printer's answer. For a PrintedList, showPrintedList installs the
 * routines, runs the window modally and then removes them, in that order.
 */
#include "form_income_print.h"

#include "controls/data_module.h"
#include "core/command_guard.h"
#include "core/user_prompt.h"
#include "list_export.h"

#include <QAction>
#include <QPointer>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Turns null by itself when the window is destroyed, so instance() gives null both before the
// window exists and after it is gone. A later window would take the place of an earlier one.
QPointer<TFormIncomePrint> g_instance;
}

TFormIncomePrint::TFormIncomePrint(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormIncomePrint"));
    g_instance = this;
    setWindowTitle(QStringLiteral("Предварительный просмотр печати прихода товара"));
    resize(666, 480);
}

void TFormIncomePrint::buildInsides()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setAutoFillBackground(true);
    QPalette pal = toolBar->palette();
    // Window and Button both get the info-tip colour, so the bar and its buttons share one
    // background.
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::Button, pal.color(QPalette::ToolTipBase));
    toolBar->setPalette(pal);
    toolBar->setIconSize(QSize(22, 22));

    TDataModule1 *dm = TDataModule1::instance();
    // Without the data module the actions get empty icons and keep their texts, so the window can
    // still be built.
    auto icon = [dm](int index) { return dm ? dm->IL_List.icon(index) : QIcon(); };

    ChoosePrinter = toolBar->addAction(icon(8), QStringLiteral("Выбор принтера"));
    ChoosePrinter->setObjectName(QStringLiteral("ChoosePrinter"));
    ChoosePrinter->setToolTip(QStringLiteral("Выбор принтера"));
    PrintSeparator = toolBar->addSeparator();
    PrintSeparator->setObjectName(QStringLiteral("PrintSeparator"));
    PrintPages = toolBar->addAction(icon(7), QStringLiteral("Печать"));
    PrintPages->setObjectName(QStringLiteral("PrintPages"));
    PrintPages->setToolTip(QStringLiteral("Печать"));
    SavePdf = toolBar->addAction(icon(17), QStringLiteral("Сохранить в PDF"));
    SavePdf->setObjectName(QStringLiteral("SavePdf"));
    SavePdf->setToolTip(QStringLiteral("Сохранить в PDF"));
    layout->addWidget(toolBar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PageScroll"));
    // The panel keeps its own size, and the area scrolls when the page is larger than the window.
    m_scroll->setWidgetResizable(false);
    m_scroll->setBackgroundRole(QPalette::Dark);
    PreviewPanel = new TPreViewPanel;
    // The panel is created without a parent; the scroll area becomes its owner here.
    m_scroll->setWidget(PreviewPanel);
    layout->addWidget(m_scroll, 1);

    connect(ChoosePrinter, &QAction::triggered, this, [this] { runGuarded([this] { ChoosePrinterClick(); }); });
    connect(PrintPages, &QAction::triggered, this, [this] { runGuarded([this] { PrintClick(); }); });
    connect(SavePdf, &QAction::triggered, this, [this] { runGuarded([this] { SavePdfClick(); }); });
    connect(PreviewPanel, &TPreViewPanel::fitted, this, [this] { updateActions(); });
    // Sets the first state of the buttons; later changes arrive through the fitted signal
    // connected above.
    updateActions();
}

TFormIncomePrint::~TFormIncomePrint() = default;

void TFormIncomePrint::setVisible(bool visible)
{
    if (visible)
        m_insides.ensure();
    QDialog::setVisible(visible);
}

TFormIncomePrint *TFormIncomePrint::instance()
{
    return g_instance.data();
}

void TFormIncomePrint::updateActions()
{
    // Printing needs a printer that answered; the preview and the PDF file do not.
    const bool canPrint = PreviewPanel->printerAnswered();
    PrintPages->setEnabled(canPrint);
    PrintSeparator->setEnabled(canPrint);
}

void TFormIncomePrint::ChoosePrinterClick()
{
    if (TDataModule1 *dm = TDataModule1::instance())
        dm->PrinterSetupExecute();
    // Whatever the dialog's answer: a change of orientation reshapes the page.
    PreviewPanel->FitToPrinter();
}

// A print routine set by prepare takes over the whole job. Without one the panel prints itself,
// with the window title as the document's name.
void TFormIncomePrint::PrintClick()
{
    if (PreviewPanel->OnPrintEvent)
        PreviewPanel->OnPrintEvent(PreviewPanel);
    else
        PreviewPanel->PrintDocument(windowTitle());
}

void TFormIncomePrint::SavePdfClick()
{
    const QString fileName = UserPrompt::saveFileName(QStringLiteral("Сохранить в PDF"), initialSaveFolder(),
                                                      QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
    // An empty name means that no file was chosen, so nothing is written and the remembered folder
    // stays.
    if (fileName.isEmpty())
        return;
    PreviewPanel->SaveToPdf(fileName, windowTitle());
    // Comes after the save, so a save that throws leaves the remembered folder as it was.
    rememberSaveFolder(fileName);
}

// Replaces both routines at once, so none is left over from the previous list. An empty print
// routine makes PrintClick fall back to PrintDocument. The repaint is only queued here; fill runs
// later, when the panel paints.
void TFormIncomePrint::prepare(const QString &caption, TPreViewPanel::TOnPreViewPanel fill,
                               TPreViewPanel::TOnPreViewPanel print)
{
    setWindowTitle(caption);
    PreviewPanel->OnFillEvent = std::move(fill);
    PreviewPanel->OnPrintEvent = std::move(print);
    PreviewPanel->update();
}

void TFormIncomePrint::preparePrintedList(const QString &caption, const PrintedList &doc)
{
    TPreViewPanel *panel = PreviewPanel;
    // The routines run after this call has returned, so they hold copies of doc and caption and no
    // references to the arguments. The plain panel pointer is held by routines that are stored on
    // that same panel.
    prepare(
        caption, [panel, doc](TPreViewPanel *sender) { drawPrintedList(panel, sender, doc); },
        [panel, doc, caption](TPreViewPanel *) { printPrintedList(panel, doc, caption); });
}

void TFormIncomePrint::showPrintedList(const QString &caption, const PrintedList &doc)
{
    preparePrintedList(caption, doc);
    UserPrompt::runDialog(this);
    // Empty routines release the copies of the document once the dialog has closed. The title is
    // passed back in so that it stays unchanged.
    prepare(windowTitle(), {}, {});
}
