#include "stock_check_at_login.h"

#include "controls/wait_cursor.h"
#include "core/app_locale.h"
#include "core/progress.h"
#include "core/session_state.h"
#include "core/user_prompt.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/db_error.h"
#include "data/stock/stock_check.h"

#include <QPointer>
#include <QStringList>
#include <QThread>

namespace {

// The articles the question names; the rest it counts.
constexpr int Examples = 5;

// "у 1 товара", "у 21 товара", "у 5 товаров", "у 11 товаров".
QString ofArticles(qsizetype n)
{
    // The last digit decides, except for 11: 101 takes the singular, while 111 leaves 11 after
    // division by 100 and takes the plural.
    const bool one = n % 10 == 1 && n % 100 != 11;
    return QStringLiteral("у %1 %2").arg(appLocale().toString(n),
                                         one ? QStringLiteral("товара") : QStringLiteral("товаров"));
}

QString question(const QList<StockDisagreement> &found)
{
    const QLocale locale = appLocale();
    QStringList lines;
    // With 8 found, five are listed and the last line counts the other 3; with exactly 5 there is
    // no such line.
    for (qsizetype i = 0; i < found.size() && i < Examples; ++i)
        lines.append(QStringLiteral("• ") + StockDisagreementText(found.at(i)));
    if (found.size() > Examples)
        lines.append(QStringLiteral("… и ещё %1").arg(locale.toString(found.size() - Examples)));
    return QStringLiteral("Проверка остатков: %1 приход, расход или остаток не сходятся с записями о приходе и "
                          "продажах.\n\n%2\n\nПересчитать счётчики этих товаров по записям? Остальные товары не "
                          "изменятся.")
        .arg(ofArticles(found.size()), lines.join(u'\n'));
}

} // namespace

void OfferStockRepairAtLogin()
{
    DbCommand command(SessionState.ConnectionString);
    QList<StockDisagreement> found;
    try {
        found = FindStockDisagreements(command);
    } catch (const DbError &) {
        return; // a database that cannot be asked: nothing is known, the login goes on
    } catch (const Progress::Cancelled &) {
        return;
    }
    OfferStockRepair(found);
}

void OfferStockRepair(const QList<StockDisagreement> &found)
{
    if (found.isEmpty())
        return;
    DbCommand command(SessionState.ConnectionString);
    if (UserPrompt::ask(question(found), UserPrompt::Icon::Warning, UserPrompt::Yes | UserPrompt::No, UserPrompt::No) !=
        UserPrompt::Yes)
        return;
    QList<int> ids;
    for (const StockDisagreement &d : found)
        ids.append(d.goodsId);
    QString outcome;
    bool failed = false;
    try {
        SqlWaitCursor wait;
        const int changed = RepairStock(command, ids);
        outcome = QStringLiteral("Счётчики пересчитаны у товаров: %1.").arg(appLocale().toString(changed));
    } catch (const DbError &e) {
        outcome = QStringLiteral("Счётчики не пересчитаны, ничего не изменено: ") + e.message();
        failed = true;
    } catch (const Progress::Cancelled &) {
        outcome = QStringLiteral("Пересчёт отменён, ничего не изменено.");
    }
    // Told once the repair's transaction is over and the wait cursor is gone.
    if (failed)
        UserPrompt::error(outcome);
    else
        UserPrompt::information(outcome);
}

struct StockCheckAtLogin::Outcome
{
    QList<StockDisagreement> found;
    bool known = false;
};

StockCheckAtLogin::StockCheckAtLogin(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("StockCheckAtLogin"));
}

StockCheckAtLogin::~StockCheckAtLogin()
{
    stop();
}

void StockCheckAtLogin::stop()
{
    ++m_generation;
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
}

void StockCheckAtLogin::start(const QString &connectionString)
{
    stop();
    m_connectionString = connectionString;
    const int generation = m_generation;
    auto outcome = std::make_shared<Outcome>();
    QPointer<StockCheckAtLogin> self(this);
    // The check reads only; a connection of its own lets the clerk's work go on beside it (a
    // SQLite file in WAL mode is read from a snapshot while the session writes).
    m_thread.reset(QThread::create([connectionString, outcome] {
        try {
            std::shared_ptr<DbConnection> connection =
                DbConnection::open(connectionString, DbConnection::Access::ReadOnly);
            DbCommand command(connection);
            outcome->found = FindStockDisagreements(command);
            outcome->known = true;
        } catch (const std::exception &) {
            // A database that cannot be asked: nothing is known, the session goes on.
        }
    }));
    connect(m_thread.get(), &QThread::finished, this, [this, self, outcome, generation] {
        if (!self || generation != m_generation)
            return;
        checked(outcome);
    });
    m_thread->start(QThread::LowPriority);
}

void StockCheckAtLogin::checked(const std::shared_ptr<Outcome> &outcome)
{
    m_thread->wait();
    m_thread.reset();
    // The session the check was made for is still the one open.
    if (outcome->known && SessionState.IsAdministrator && SessionState.ConnectionString == m_connectionString)
        OfferStockRepair(outcome->found);
    emit finished();
}
