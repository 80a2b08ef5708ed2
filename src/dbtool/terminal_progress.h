#pragma once

#include "core/progress.h"

#include <QElapsedTimer>

// The progress of long work as one line on the terminal, written over with a carriage return; only
// when standard error is a terminal (a script's log gets no such lines). While work that can stop
// runs, the first Ctrl+C asks it to stop (it rolls back), a second one ends the tool at once.
class TerminalProgress : public Progress::Reporter
{
public:
    // Installs itself when standard error is a terminal; removes itself when destroyed.
    TerminalProgress();
    ~TerminalProgress() override;

    void begin(const QString &text, qint64 total, bool cancellable) override;
    void advance(qint64 done) override;
    bool cancelled() override;
    void end() override;

private:
    void write(qint64 done);

    bool m_installed = false;
    QString m_text;
    qint64 m_total = 0;
    bool m_cancellable = false;
    int m_shownWidth = 0;
    QElapsedTimer m_sinceShown;
};
