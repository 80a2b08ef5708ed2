#pragma once

#include "core/progress.h"

#include <QList>
#include <QString>

// Records what long work reports, and cancels when told to: install it with RecordingProgress progress;
// (it removes itself when destroyed).
class RecordingProgress : public Progress::Reporter
{
public:
    struct Begun
    {
        QString text;
        qint64 total = 0;
        bool cancellable = true;
    };

    RecordingProgress() : m_previous(Progress::reporter()) { Progress::setReporter(this); }
    ~RecordingProgress() override { Progress::setReporter(m_previous); }

    QList<Begun> begun;
    QList<qint64> advances;
    int ended = 0;
    // Answers "cancelled" once this many advances were reported; -1 never.
    int cancelAfter = -1;
    // How often the work asked whether it was cancelled.
    int asked = 0;

    void begin(const QString &text, qint64 total, bool cancellable) override
    {
        begun.append({text, total, cancellable});
    }
    void advance(qint64 done) override { advances.append(done); }
    bool cancelled() override
    {
        ++asked;
        return cancelAfter >= 0 && advances.size() >= cancelAfter;
    }
    void end() override { ++ended; }

private:
    Progress::Reporter *m_previous = nullptr;
};
