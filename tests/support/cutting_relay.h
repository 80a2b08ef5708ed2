#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

// A TCP relay in front of a PostgreSQL server that cuts a connection at a chosen moment of the next
// COMMIT, as a failing network does: the program's driver meets a real broken connection, at a
// moment no stop of the server can hit. It reads the protocol's message boundaries only (no TLS:
// the test servers have none) and runs in a thread of its own, since the program waits in libpq.
class CuttingRelay
{
public:
    enum class Cut {
        BeforeTheCommit, // the COMMIT never reaches the server, which rolls the transaction back
        AnswerLost,      // the server commits, its answer never reaches the program
        AfterTheAnswer,  // the answer arrives, then the connection breaks before the next statement
        HeldBack,        // the COMMIT never reaches the server, and only the program's side breaks:
                         // the server's session stays in its transaction until releaseHeld()
    };

    // Listens on a free port of the loopback for connections to the server the string leads to.
    explicit CuttingRelay(const QString &connectionString);
    ~CuttingRelay();
    CuttingRelay(const CuttingRelay &) = delete;
    CuttingRelay &operator=(const CuttingRelay &) = delete;

    bool isListening() const { return m_listener >= 0; }
    // The connection string with its server and port replaced by the relay's.
    QString through(const QString &connectionString) const;

    // The next COMMIT on any connection through the relay is cut so; the others pass. With
    // refuseAfterwards the relay refuses new connections from the moment of the cut.
    void cutAtNextCommit(Cut cut, bool refuseAfterwards = false);
    // Whether that cut has happened.
    bool hasCut() const { return m_cutDone; }
    // While refusing, a new connection is closed at once, as an unreachable server would fail it.
    void setRefusing(bool refusing) { m_refusing = refusing; }
    // Ends the server's side of the sessions HeldBack left open: the server then rolls them back.
    void releaseHeld();

private:
    struct Link;
    void run();
    bool relayFromClient(Link &link);
    bool relayFromServer(Link &link);
    // Marks the armed cut done; the link is then closed.
    void cutDone();

    QString m_host;
    int m_serverPort = 5432;
    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::mutex m_mutex;
    int m_armed = -1; // a Cut, or -1
    bool m_refuseAfterwards = false;
    std::atomic<bool> m_cutDone = false;
    std::atomic<bool> m_refusing = false;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_releaseHeld = false;
    std::thread m_thread;
};
