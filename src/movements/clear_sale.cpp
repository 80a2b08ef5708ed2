/*
 * A dialog that deletes sales records, and the code that carries out the choice made in it.
 * ClearSaleExecute shows the dialog, runChosenBranch turns its state into one of three deletions,
 * and only when one was carried out are the other windows notified. The controls are built when
 * first needed and then kept with their values. The reset check box outranks the one for all time,
 * which outranks the two dates.
 */
#include "clear_sale.h"

#include "controls/list_window_parts.h"
#include "controls/wait_cursor.h"
#include "core/app_locale.h"
#include "core/notification_bus.h"
#include "core/notification_codes.h"
#include "core/pause.h"
#include "core/session_state.h"
#include "core/user_prompt.h"
#include "data/connection/db_command.h"
#include "data/stock/sales_clearing.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString shortDate(const QDate &date)
{
    return appLocale().toString(date, QLocale::ShortFormat);
}

// Any answer other than Ok counts as a refusal.
bool confirmed(const QString &question)
{
    return UserPrompt::ask(question, UserPrompt::Icon::Question, UserPrompt::Ok | UserPrompt::No) == UserPrompt::Ok;
}

} // namespace

TFormClearSale::TFormClearSale(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormClearSale"));
    setWindowTitle(QStringLiteral("Удаление проданных товарахх"));
}

void TFormClearSale::setVisible(bool visible)
{
    // The controls are created on the first showing rather than in the constructor, and must exist
    // before QDialog lays the window out.
    if (visible)
        m_insides.ensure();
    QDialog::setVisible(visible);
}

void TFormClearSale::buildInsides()
{
    auto *sales = new QGroupBox(QStringLiteral("Удалить информацию о проданных товарах"), this);
    // Both start here and keep the user's last choice for the rest of the run.
    const QDate firstShown(2002, 6, 9);
    DateTimePickerStart = datePicker(sales, "DateTimePickerStart", firstShown);
    DateTimePickerStop = datePicker(sales, "DateTimePickerStop", firstShown);
    cbClearAll = new QCheckBox(QStringLiteral("Удалить за все время"), sales);
    cbClearAll->setObjectName(QStringLiteral("cbClearAll"));
    auto *period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("С"), sales));
    period->addWidget(DateTimePickerStart);
    period->addSpacing(12);
    period->addWidget(new QLabel(QStringLiteral("ПО"), sales));
    period->addWidget(DateTimePickerStop);
    period->addStretch(1);
    auto *salesLayout = new QVBoxLayout(sales);
    salesLayout->addLayout(period);
    salesLayout->addWidget(cbClearAll);

    auto *reset = new QGroupBox(QStringLiteral("Инициализация прихода/ухода"), this);
    cbInitialization = new QCheckBox(reset);
    cbInitialization->setObjectName(QStringLiteral("cbInitialization"));
    lbResetNote = new QLabel(QStringLiteral("Удаление информации о проданных товарах. И обнуление принятого товара. "
                                            "Обнуление товарных остатков."),
                             reset);
    lbResetNote->setObjectName(QStringLiteral("lbResetNote"));
    lbResetNote->setWordWrap(true);
    lbResetNote->setAutoFillBackground(true);
    lbResetNote->setMargin(4);
    // A word-wrapped label has no natural width of its own; about 40 average characters keep the
    // note from becoming a narrow column, and the measure follows the font.
    lbResetNote->setMinimumWidth(lbResetNote->fontMetrics().averageCharWidth() * 40);
    auto *resetLayout = new QHBoxLayout(reset);
    resetLayout->addWidget(cbInitialization, 0, Qt::AlignTop);
    resetLayout->addWidget(lbResetNote, 1);
    connect(cbInitialization, &QCheckBox::toggled, this, [this] { cbInitializationClick(); });
    // toggled fires only on a change, so the first colour has to be set by hand.
    cbInitializationClick();

    btOk = new QPushButton(QStringLiteral("Удалть"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btOk->setDefault(true);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sales);
    layout->addWidget(reset);
    layout->addLayout(buttons);
    // The window always takes the size its contents ask for, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormClearSale::cbInitializationClick()
{
    // Highlights the note while the reset is chosen and otherwise gives it the dialog's button
    // colour. The colour shows only because the label has autoFillBackground on.
    QPalette p = lbResetNote->palette();
    p.setColor(QPalette::Window,
               cbInitialization->isChecked() ? QColor(0xff, 0xfb, 0xf0) : palette().color(QPalette::Button));
    lbResetNote->setPalette(p);
}

void TFormClearSale::ClearSaleExecute()
{
    // The check boxes are read after the dialog closes, so the controls have to exist whatever way
    // it is run.
    m_insides.ensure();
    if (UserPrompt::runDialog(this) != QDialog::Accepted)
        return;
    // False means that nothing was deleted: a refused question or a reversed period. The lists are
    // then still right and need no notice.
    if (!runChosenBranch())
        return;
    processPendingEvents();
    // Events go on being handled during these 1.5 seconds; the notices are posted only afterwards.
    pauseWithEvents(1500);
    NotificationBus::post(Notify::GoodsChanged, 0);
    // The goods lists refresh one row per article on the notice above: they list again instead,
    // and the last sale date may have gone with the records.
    NotificationBus::post(Notify::GoodsListChanged, 0);
    NotificationBus::post(Notify::RecalcLastSaleDate, 0);
    // The reset took the deliveries too: the open income lists must not go on showing them.
    if (cbInitialization->isChecked())
        NotificationBus::post(Notify::IncomeUpdated, 0);
    processPendingEvents();
}

// Carries out the first choice that applies and returns whether it did. With both boxes checked
// only the reset runs, and the dates count only when neither is checked.
bool TFormClearSale::runChosenBranch()
{
    DbCommand command(SessionState.ConnectionString);
    if (cbInitialization->isChecked()) {
        if (!confirmed(QStringLiteral(
                "Информация по приходу товаров и продажам будет удалена. Товарные остатки будут обнулены.")))
            return false;
        // Created after the question, so the user answers with the normal cursor; it lasts until
        // the return, over the whole deletion.
        SqlWaitCursor wait;
        ResetStockBook(command);
        return true;
    }
    if (cbClearAll->isChecked()) {
        if (!confirmed(QStringLiteral("Информация о всех проданных товарах за все время будет удалена.")))
            return false;
        SqlWaitCursor wait;
        ClearAllSales(command);
        return true;
    }
    const QDate start = DateTimePickerStart->date();
    const QDate stop = DateTimePickerStop->date();
    // Equal dates pass, so a period may start and end on the same day. A reversed one is explained
    // and refused before any statement runs.
    if (start > stop) {
        UserPrompt::information(
            QStringLiteral("Начало периода (%1) позже его конца (%2): ничего не удалено. Исправьте даты.")
                .arg(shortDate(start), shortDate(stop)));
        return false;
    }
    SqlWaitCursor wait;
    ClearSalesOfPeriod(command, start, stop);
    return true;
}
