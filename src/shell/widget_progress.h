#pragma once

#include "core/progress.h"

#include <QElapsedTimer>
#include <memory>

class QProgressDialog;

// The widget side of the progress service: a modal progress dialog that appears only when the work
// goes on for a while (quick work shows nothing), with "Отмена" for work that can stop cleanly. While
// the session's connection is in a transaction it neither moves nor hears a click: the work inside
// one asks nothing and runs no event loop, so such work cannot be cancelled half way.
class WidgetProgress : public Progress::Reporter
{
public:
    WidgetProgress();
    ~WidgetProgress() override;

    void begin(const QString &text, qint64 total, bool cancellable) override;
    void advance(qint64 done) override;
    bool cancelled() override;
    void end() override;

    // The dialog while work runs (shown or not yet); for tests and screenshots.
    QProgressDialog *dialog() const { return m_dialog.get(); }

    // How long work runs before the dialog appears.
    static constexpr int DelayMs = 700;

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    QElapsedTimer m_running;
    qint64 m_total = 0;
    qint64 m_lastUpdate = -1;
};
