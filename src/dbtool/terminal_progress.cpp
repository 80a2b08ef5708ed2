/*
 * Draws the progress of long work as one line on standard error and turns Ctrl+C into a request to
 * stop. begin() arms the signal handler and draws the first line, advance() redraws it at
 * intervals, and end() blanks it and restores the signal. The handler only sets a global flag; the
 * work stops when it next asks cancelled().
 */
#include "terminal_progress.h"

#include <QByteArray>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

std::atomic<bool> g_interrupted = false;

extern "C" void onInterrupt(int)
{
    g_interrupted = true;
    std::signal(SIGINT, SIG_DFL); // a second Ctrl+C ends the tool
}

// At most this often a new line; the last one always.
constexpr int RedrawMs = 100;

} // namespace

TerminalProgress::TerminalProgress()
{
    if (!isatty(STDERR_FILENO))
        return;
    m_installed = true;
    Progress::setReporter(this);
}

TerminalProgress::~TerminalProgress()
{
    if (m_installed)
        Progress::setReporter(nullptr);
}

void TerminalProgress::begin(const QString &text, qint64 total, bool cancellable)
{
    m_text = text;
    m_total = total;
    m_cancellable = cancellable;
    // A Ctrl+C left over from earlier work must not cancel this one.
    g_interrupted = false;
    std::signal(SIGINT, cancellable ? onInterrupt : SIG_DFL);
    m_sinceShown.invalidate();
    write(0);
}

void TerminalProgress::advance(qint64 done)
{
    // With a total of 500, a call with 500 is drawn even 5 ms after the last line. With a total of
    // 0 no call is skipped.
    if (m_sinceShown.isValid() && m_sinceShown.elapsed() < RedrawMs && done < m_total)
        return;
    write(done);
}

bool TerminalProgress::cancelled()
{
    return m_cancellable && g_interrupted;
}

void TerminalProgress::end()
{
    std::signal(SIGINT, SIG_DFL);
    // The line goes, so that the tool's own messages start on a clean one.
    const QByteArray blank = '\r' + QByteArray(m_shownWidth, ' ') + '\r';
    std::fwrite(blank.constData(), 1, size_t(blank.size()), stderr);
    std::fflush(stderr);
    m_shownWidth = 0;
}

void TerminalProgress::write(qint64 done)
{
    QString line = m_text;
    if (m_total > 0)
        line += QStringLiteral(" %1 из %2 (%3 %)")
                    .arg(QString::number(done), QString::number(m_total), QString::number(done * 100 / m_total));
    if (m_cancellable)
        line += QStringLiteral(" — Ctrl+C прерывает");
    const int width = int(line.size());
    if (width < m_shownWidth)
        line += QString(m_shownWidth - width, u' ');
    m_shownWidth = qMax(m_shownWidth, width);
    const QByteArray bytes = '\r' + line.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    m_sinceShown.start();
}
