#include "session_backup.h"

#include "core/app_locale.h"
#include "core/clock.h"
#include "core/session_state.h"
#include "core/tarvin_error.h"
#include "core/user_prompt.h"
#include "data/connection/connection_string.h"
#include "data/copies/daily_backup.h"
#include "main_window.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QThread>

namespace {

constexpr int CopiesPanel = 3;

QString lastCopyText(const QDateTime &made)
{
    return appLocale().toString(made.date(), QLocale::ShortFormat) + u' ' +
           made.time().toString(QStringLiteral("HH:mm"));
}

} // namespace

SessionBackup::SessionBackup(TFMainPro *main) : QObject(main), m_main(main)
{
    setObjectName(QStringLiteral("SessionBackup"));
}

SessionBackup::~SessionBackup()
{
    stop();
}

void SessionBackup::stop()
{
    if (!m_thread)
        return;
    // Raised before the wait: the worker reads it at its next progress call and gives up, where a
    // bare wait would last as long as the whole copy.
    m_cancel->store(true);
    m_thread->wait();
    m_thread.reset();
}

void SessionBackup::sessionStarted(const QString &connectionString)
{
    // A copy still running for an earlier login of the day goes on; a later login makes the next.
    if (m_busy)
        return;
    if (m_thread) {
        m_thread->wait(); // its last step, the queued report, has run already
        m_thread.reset();
    }
    QString databaseFile;
    // A string that cannot be resolved leaves databaseFile empty and is treated like a shared
    // server: the panel is hidden and no thread starts.
    try {
        const ConnectionTarget target = resolveConnectionString(connectionString);
        if (target.engine == Engine::Sqlite)
            databaseFile = QFileInfo(target.database).absoluteFilePath();
    } catch (const TarvinError &) {
    }
    if (databaseFile.isEmpty()) {
        // Copies of a shared server are the administrator's job (tarvin-db --backup, pg_dump).
        showText({});
        // Emitted before sessionStarted() returns, so a listener has to be connected before the
        // login.
        emit finished();
        return;
    }
    start(databaseFile, DailyBackup::folderFor(databaseFile, SessionState.Settings));
}

void SessionBackup::start(const QString &databaseFile, const QString &folder)
{
    const QDate today = Clock::today();
    m_busy = true;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    m_thread.reset(QThread::create([this, databaseFile, folder, today, cancel] {
        int shown = -1;
        const ProgressCallback progress = [&](qint64 done, qint64 total) {
            const int percent = total > 0 ? int(done * 100 / total) : 0;
            if (percent != shown) {
                shown = percent;
                QMetaObject::invokeMethod(
                    this, [this, percent] { showProgress(percent); }, Qt::QueuedConnection);
            }
            return !cancel->load();
        };
        QString failure;
        try {
            DailyBackup::makeTodaysCopy(databaseFile, folder, today, false, progress);
        } catch (const TarvinError &e) {
            failure = e.message();
        } catch (const std::exception &e) {
            failure = QString::fromLocal8Bit(e.what());
        }
        if (cancel->load())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, databaseFile, folder, failure] {
                m_busy = false;
                if (failure.isEmpty())
                    showDone(databaseFile, folder);
                else
                    showFailure(databaseFile, folder, failure);
                emit finished();
            },
            Qt::QueuedConnection);
    }));
    m_thread->start(QThread::LowPriority);
}

void SessionBackup::showProgress(int percent)
{
    showText(QStringLiteral("Копия базы: %1 %").arg(percent));
}

void SessionBackup::showDone(const QString &databaseFile, const QString &folder)
{
    const QDateTime made = DailyBackup::lastGoodCopy(databaseFile, folder);
    showText(
        QStringLiteral("Копия базы: ") + lastCopyText(made),
        QStringLiteral("Последняя проверенная копия базы данных в папке %1").arg(QDir::toNativeSeparators(folder)));
}

void SessionBackup::showFailure(const QString &databaseFile, const QString &folder, const QString &reason)
{
    const QDateTime last = DailyBackup::lastGoodCopy(databaseFile, folder);
    const QString lastText = last.isValid() ? QStringLiteral("последняя проверенная копия — от ") + lastCopyText(last)
                                            : QStringLiteral("проверенных копий нет");
    showText(QStringLiteral("Копия базы не сделана"), reason);
    UserPrompt::message(
        QStringLiteral("Копия базы данных"),
        QStringLiteral("Сегодняшняя копия базы данных не сделана:\n%1\n\nРабота продолжается; %2 (папка "
                       "%3). Сообщите администратору.")
            .arg(reason, lastText, QDir::toNativeSeparators(folder)),
        UserPrompt::Icon::Warning);
}

void SessionBackup::showText(const QString &text, const QString &tip)
{
    // An empty text hides the panel, and a missing panel is passed over.
    if (QLabel *panel = m_main->statusPanel(CopiesPanel)) {
        panel->setText(text);
        panel->setToolTip(tip);
        panel->setVisible(!text.isEmpty());
    }
}
