/*
 * Stands between the program and a PostgreSQL server on a loopback port and breaks the connection
 * at a chosen point around a COMMIT. One thread, in run(), owns all the links and moves the bytes;
 * the public methods only set flags and wake it through a pipe. Both directions are split into
 * whole protocol messages, so that the COMMIT and its answer can be recognised. relayFromClient()
 * spots the COMMIT and either cuts there or sets the link's state, and relayFromServer() then cuts
 * at the answer.
 */
#include "cutting_relay.h"

#include "data/connection/connection_string.h"

#include <QByteArray>
#include <QtGlobal>

#ifndef Q_OS_UNIX
// Elsewhere the relay does not listen, and the suites that need it skip.
struct CuttingRelay::Link
{
};
CuttingRelay::CuttingRelay(const QString &) {}
CuttingRelay::~CuttingRelay() = default;
QString CuttingRelay::through(const QString &connectionString) const
{
    // Unchanged, so a program given this string talks to the server directly.
    return connectionString;
}
void CuttingRelay::cutAtNextCommit(Cut, bool) {}
void CuttingRelay::releaseHeld() {}
#else
#include <arpa/inet.h>
#include <cstring>
#include <list>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// The requests a client sends before its startup message; the server answers each with one byte.
constexpr quint32 SslRequest = 80877103;
constexpr quint32 GssEncRequest = 80877104;

// Copies the bytes because the offset need not be aligned: typed messages have their length at
// offset 1. The caller makes sure that four bytes are there.
quint32 bigEndian32(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    std::memcpy(&value, bytes.constData() + at, 4);
    return ntohl(value);
}

bool sendAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        // send() may take only a part, hence the loop. MSG_NOSIGNAL turns a closed peer into an
        // error return, where SIGPIPE would end the process.
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

int connectTo(const QString &host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    // Tries the addresses in turn until one connects. A socket that fails is closed and fd goes
    // back to -1, which keeps the loop going; -1 is also the result when none connects.
    for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

} // namespace

// One program connection and its server connection, with the bytes of incomplete messages. A
// client of -1 with an open server is a held link; a server of -1 marks a link to be removed.
struct CuttingRelay::Link
{
    enum class State { Passing, SwallowingTheAnswer, PassingToReadyForQuery };
    int client = -1;
    int server = -1;
    QByteArray fromClient;
    QByteArray fromServer;
    bool startedUp = false;     // the client's startup message has passed: typed messages follow
    int negotiationAnswers = 0; // one-byte answers the server owes
    State state = State::Passing;

    void close()
    {
        // Setting both to -1 makes a second close() harmless and lets run() drop the link.
        for (int *fd : {&client, &server}) {
            if (*fd >= 0) {
                ::shutdown(*fd, SHUT_RDWR);
                ::close(*fd);
            }
            *fd = -1;
        }
    }
};

CuttingRelay::CuttingRelay(const QString &connectionString)
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    m_host = cs.value(QStringLiteral("Server"));
    if (const int port = cs.value(QStringLiteral("Port")).toInt(); port > 0)
        m_serverPort = port;
    if (::pipe(m_wake) != 0)
        return;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one and getsockname() reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(listener);
        return;
    }
    // Set only once the socket is listening. The thread starts last, because run() uses the
    // members filled in above.
    m_listener = listener;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

void CuttingRelay::releaseHeld()
{
    // The flag is set before the byte is written, so the woken thread finds it.
    m_releaseHeld = true;
    if (m_wake[1] >= 0 && ::write(m_wake[1], "x", 1) < 0) {
        // The thread then sees it at its next poll timeout.
    }
}

CuttingRelay::~CuttingRelay()
{
    m_stop = true;
    if (m_wake[1] >= 0 && ::write(m_wake[1], "x", 1) < 0) {
        // The thread then ends at its next poll timeout.
    }
    // The thread polls these descriptors until it ends, so they are closed only after the join.
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : {m_listener, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

QString CuttingRelay::through(const QString &connectionString) const
{
    ConnectionString cs = ConnectionString::parse(connectionString);
    cs.set(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
    cs.set(QStringLiteral("Port"), QString::number(m_port));
    return cs.toString();
}

void CuttingRelay::cutAtNextCommit(Cut cut, bool refuseAfterwards)
{
    std::lock_guard lock(m_mutex);
    // Good for one COMMIT, on whichever link sends it first; a later call replaces a cut that has
    // not happened yet.
    m_armed = int(cut);
    m_refuseAfterwards = refuseAfterwards;
    m_cutDone = false;
}

void CuttingRelay::cutDone()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_refuseAfterwards)
            m_refusing = true;
    }
    // Set after the refusal, so whoever waits for the cut finds new connections already turned
    // away.
    m_cutDone = true;
}

void CuttingRelay::run()
{
    std::list<Link> links;
    while (!m_stop) {
        links.remove_if([](const Link &link) { return link.server < 0; });
        // The order is fixed: the wake pipe, the listener, then two entries per link. Link k has
        // its client at 2 + 2k and its server at 3 + 2k, so link 1 is at 4 and 5. A held link's
        // client of -1 is ignored by poll().
        std::vector<pollfd> polled{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const Link &link : links) {
            polled.push_back({link.client, POLLIN, 0});
            polled.push_back({link.server, POLLIN, 0});
        }
        if (::poll(polled.data(), polled.size(), 1000) <= 0)
            continue;
        if (polled[0].revents & POLLIN) {
            char drained[16];
            if (::read(m_wake[0], drained, sizeof drained) < 0) {
                // Nothing to drain: the flags below are read all the same.
            }
        }
        if (m_releaseHeld.exchange(false)) {
            // A held link has no program's side; the server's side is all that is left of it.
            for (Link &link : links)
                if (link.client < 0)
                    link.close();
        }
        // Links accepted below have no entry in this round's poll.
        const std::size_t polledLinks = links.size();
        if (polled[1].revents & POLLIN) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client >= 0) {
                // While refusing, the connection is accepted and closed at once, so the program
                // sees it drop and does not wait.
                const int server = m_refusing ? -1 : connectTo(m_host, m_serverPort);
                if (server < 0) {
                    ::close(client);
                } else {
                    // Each message goes on at once, as it would without the relay between.
                    const int on = 1;
                    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                    links.emplace_back();
                    links.back().client = client;
                    links.back().server = server;
                }
            }
        }
        auto it = links.begin();
        for (std::size_t k = 0; k < polledLinks; ++k) {
            const short clientEvents = polled[2 + 2 * k].revents;
            const short serverEvents = polled[3 + 2 * k].revents;
            bool open = true;
            if (clientEvents & (POLLIN | POLLHUP | POLLERR))
                open = relayFromClient(*it);
            if (open && (serverEvents & (POLLIN | POLLHUP | POLLERR)))
                open = relayFromServer(*it);
            // k moves on in both cases, and erase() returns the following link, so links and poll
            // entries stay matched.
            if (open) {
                ++it;
            } else {
                it->close();
                it = links.erase(it);
            }
        }
    }
    for (Link &link : links)
        link.close();
}

// Returns false when the link is to be closed, true when it needs more bytes. One read may bring
// part of a message or several, so complete messages are taken off the buffer in a loop.
bool CuttingRelay::relayFromClient(Link &link)
{
    char chunk[16384];
    const ssize_t got = ::recv(link.client, chunk, sizeof chunk, 0);
    if (got <= 0)
        return false;
    link.fromClient.append(chunk, got);
    for (;;) {
        QByteArray &b = link.fromClient;
        qsizetype size = 0;
        if (!link.startedUp) {
            // Untyped: the length (itself included), then the request code.
            if (b.size() < 8)
                return true;
            size = bigEndian32(b, 0);
            if (size < 8)
                return false;
            if (b.size() < size)
                return true;
            const quint32 code = bigEndian32(b, 4);
            if (code == SslRequest || code == GssEncRequest)
                ++link.negotiationAnswers;
            else
                link.startedUp = true;
        } else {
            if (b.size() < 5)
                return true;
            // The length counts itself but not the type byte. For a COMMIT it is 4 + 6 + 1 = 11,
            // so size is 12 and the text compared below is 7 bytes, its closing zero included.
            size = 1 + qsizetype(bigEndian32(b, 1));
            if (size < 5)
                return false;
            if (b.size() < size)
                return true;
            // The driver commits with a simple query of the word alone.
            const bool commit = b.at(0) == 'Q' && b.mid(5, size - 5) == QByteArray("COMMIT", 7);
            int armed = -1;
            if (commit) {
                std::lock_guard lock(m_mutex);
                // Takes the armed cut and leaves -1 behind, so no second COMMIT is cut.
                std::swap(armed, m_armed);
            }
            if (armed == int(Cut::BeforeTheCommit)) {
                cutDone();
                return false;
            }
            if (armed == int(Cut::HeldBack)) {
                ::shutdown(link.client, SHUT_RDWR);
                ::close(link.client);
                // Only the program's side is closed. The server never gets the COMMIT and keeps
                // its transaction open until releaseHeld() or the relay's end closes the link.
                link.client = -1;
                b.clear();
                cutDone();
                return true;
            }
            if (armed == int(Cut::AnswerLost))
                link.state = Link::State::SwallowingTheAnswer;
            else if (armed == int(Cut::AfterTheAnswer))
                link.state = Link::State::PassingToReadyForQuery;
        }
        if (!sendAll(link.server, b.constData(), size))
            return false;
        b.remove(0, size);
    }
}

bool CuttingRelay::relayFromServer(Link &link)
{
    char chunk[16384];
    const ssize_t got = ::recv(link.server, chunk, sizeof chunk, 0);
    if (got <= 0)
        return false;
    link.fromServer.append(chunk, got);
    for (;;) {
        QByteArray &b = link.fromServer;
        // These answers are a single byte without type or length, so they have to be passed on
        // before the bytes are read as messages.
        if (link.negotiationAnswers > 0) {
            if (b.isEmpty())
                return true;
            --link.negotiationAnswers;
            if (!sendAll(link.client, b.constData(), 1))
                return false;
            b.remove(0, 1);
            continue;
        }
        if (b.size() < 5)
            return true;
        const qsizetype size = 1 + qsizetype(bigEndian32(b, 1));
        if (size < 5)
            return false;
        if (b.size() < size)
            return true;
        const char type = b.at(0);
        switch (link.state) {
        case Link::State::Passing:
            break;
        case Link::State::SwallowingTheAnswer:
            // The server has done the COMMIT (or failed it) once it says so: the program never hears.
            if (type == 'C' || type == 'E') {
                cutDone();
                return false;
            }
            // Messages ahead of the result are dropped too, so the program hears nothing after its
            // COMMIT.
            b.remove(0, size);
            continue;
        case Link::State::PassingToReadyForQuery:
            if (type == 'Z') {
                // The program gets the complete answer first and finds the connection gone
                // afterwards. Whether the send works makes no difference, since the link is closed
                // either way.
                sendAll(link.client, b.constData(), size);
                cutDone();
                return false;
            }
            break;
        }
        if (!sendAll(link.client, b.constData(), size))
            return false;
        b.remove(0, size);
    }
}
#endif
