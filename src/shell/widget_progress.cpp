#include "widget_progress.h"

#include "core/session_state.h"
#include "data/connection/db_connection.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressDialog>

namespace {

// The bar's steps: a qint64 total goes on an int bar as thousandths.
constexpr int BarSteps = 1000;
// At most this often the bar moves and the dialog hears a click.
constexpr int UpdateMs = 50;

// A write's transaction runs no event loop and shows nothing until it ends: the dialog's bar and its
// cancel wait meanwhile (a modal dialog's setValue would run the event loop itself).
bool writeInProgress()
{
    const std::shared_ptr<DbConnection> connection = SessionState.CurrentConnection;
    return connection && connection->inTransaction();
}

// Work that cannot stop keeps its dialog: neither Escape nor the window's close button cancel it.
class ProgressDialog : public QProgressDialog
{
public:
    ProgressDialog(const QString &text, bool cancellable, QWidget *parent)
        : QProgressDialog(text, cancellable ? QStringLiteral("Отмена") : QString(), 0, BarSteps, parent),
          m_cancellable(cancellable)
    {
    }

    void reject() override
    {
        if (m_cancellable)
            QProgressDialog::reject();
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (m_cancellable)
            QProgressDialog::closeEvent(event);
        else
            event->ignore();
    }

private:
    bool m_cancellable;
};

} // namespace

WidgetProgress::WidgetProgress() = default;
WidgetProgress::~WidgetProgress() = default;

void WidgetProgress::begin(const QString &text, qint64 total, bool cancellable)
{
    m_total = total;
    if (!m_dialog) {
        m_dialog = std::make_unique<ProgressDialog>(text, cancellable, QApplication::activeWindow());
        m_dialog->setObjectName(QStringLiteral("ProgressDialog"));
        m_dialog->setWindowTitle(QStringLiteral("Тарвин"));
        // Only the dialog takes clicks and keys meanwhile: the work may hold a transaction open.
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumDuration(DelayMs);
        m_dialog->setMinimumWidth(m_dialog->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 50);
        m_running.start();
    } else {
        m_dialog->setLabelText(text); // the total became known
    }
    // Total 0: a busy bar, the amount of work not known.
    m_dialog->setRange(0, total > 0 ? BarSteps : 0);
    m_lastUpdate = -1;
}

void WidgetProgress::advance(qint64 done)
{
    if (!m_dialog || writeInProgress())
        return;
    const qint64 now = m_running.elapsed();
    if (m_lastUpdate >= 0 && now - m_lastUpdate < UpdateMs)
        return;
    m_lastUpdate = now;
    if (!m_dialog->isVisible() && now >= DelayMs)
        m_dialog->show();
    if (m_total > 0)
        m_dialog->setValue(int(done * BarSteps / m_total));
    // Shown, the dialog is the one window that takes input: its button is safe to hear.
    if (m_dialog->isVisible())
        QCoreApplication::processEvents();
}

bool WidgetProgress::cancelled()
{
    return m_dialog && m_dialog->wasCanceled();
}

void WidgetProgress::end()
{
    m_dialog.reset();
}
