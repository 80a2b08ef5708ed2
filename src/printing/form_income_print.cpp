#include "form_income_print.h"

#include "list_export.h"
#include "shell/command_guard.h"
#include "shell/data_module.h"
#include "shell/user_prompt.h"

#include <QAction>
#include <QPointer>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
QPointer<TFormIncomePrint> g_instance;
}

TFormIncomePrint::TFormIncomePrint(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormIncomePrint"));
    g_instance = this;
    setWindowTitle(QStringLiteral("Предварительный просмотр печати прихода товара"));
    resize(666, 480);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setAutoFillBackground(true);
    QPalette pal = ToolBar1->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::Button, pal.color(QPalette::ToolTipBase));
    ToolBar1->setPalette(pal);
    ToolBar1->setIconSize(QSize(22, 22));

    TDataModule1 *dm = TDataModule1::instance();
    auto icon = [dm](int index) { return dm ? dm->IL_List.icon(index) : QIcon(); };

    ToolButton1 = ToolBar1->addAction(icon(8), QStringLiteral("Выбор принтера"));
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setToolTip(QStringLiteral("Выбор принтера"));
    ToolButton3 = ToolBar1->addSeparator();
    ToolButton3->setObjectName(QStringLiteral("ToolButton3"));
    ToolButton2 = ToolBar1->addAction(icon(7), QStringLiteral("Печать"));
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolButton2->setToolTip(QStringLiteral("Печать"));
    SavePdf = ToolBar1->addAction(icon(17), QStringLiteral("Сохранить в PDF"));
    SavePdf->setObjectName(QStringLiteral("SavePdf"));
    SavePdf->setToolTip(QStringLiteral("Сохранить в PDF"));
    layout->addWidget(ToolBar1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PageScroll"));
    m_scroll->setWidgetResizable(false);
    m_scroll->setBackgroundRole(QPalette::Dark);
    PreViewPanel1 = new TPreViewPanel;
    m_scroll->setWidget(PreViewPanel1);
    layout->addWidget(m_scroll, 1);

    connect(ToolButton1, &QAction::triggered, this, [this] { runGuarded([this] { ToolButton1Click(); }); });
    connect(ToolButton2, &QAction::triggered, this, [this] { runGuarded([this] { ToolButton2Click(); }); });
    connect(SavePdf, &QAction::triggered, this, [this] { runGuarded([this] { SavePdfClick(); }); });
    connect(PreViewPanel1, &TPreViewPanel::fitted, this, [this] { updateActions(); });
    updateActions();
}

TFormIncomePrint::~TFormIncomePrint() = default;

TFormIncomePrint *TFormIncomePrint::instance()
{
    return g_instance.data();
}

void TFormIncomePrint::updateActions()
{
    // Printing needs a printer that answered; the preview and the PDF file do not.
    const bool canPrint = PreViewPanel1->printerAnswered();
    ToolButton2->setEnabled(canPrint);
    ToolButton3->setEnabled(canPrint);
}

void TFormIncomePrint::ToolButton1Click()
{
    if (TDataModule1 *dm = TDataModule1::instance())
        dm->PrinterSetupDialog1Execute();
    // Whatever the dialog's answer: a change of orientation reshapes the page.
    PreViewPanel1->FitToPrinter();
}

void TFormIncomePrint::ToolButton2Click()
{
    if (PreViewPanel1->OnPrintEvent)
        PreViewPanel1->OnPrintEvent(PreViewPanel1);
    else
        PreViewPanel1->PrintDocument(windowTitle());
}

void TFormIncomePrint::SavePdfClick()
{
    const QString fileName = UserPrompt::saveFileName(QStringLiteral("Сохранить в PDF"), initialSaveFolder(),
                                                      QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("pdf"));
    if (fileName.isEmpty())
        return;
    PreViewPanel1->SaveToPdf(fileName, windowTitle());
    rememberSaveFolder(fileName);
}

void TFormIncomePrint::prepare(const QString &caption, TPreViewPanel::TOnPreViewPanel fill,
                               TPreViewPanel::TOnPreViewPanel print)
{
    setWindowTitle(caption);
    PreViewPanel1->OnFillEvent = std::move(fill);
    PreViewPanel1->OnPrintEvent = std::move(print);
    PreViewPanel1->update();
}

void TFormIncomePrint::preparePrintedList(const QString &caption, const PrintedList &doc)
{
    TPreViewPanel *panel = PreViewPanel1;
    prepare(
        caption, [panel, doc](TPreViewPanel *sender) { drawPrintedList(panel, sender, doc); },
        [panel, caption](TPreViewPanel *) { panel->PrintDocument(caption); });
}
