/*
 * Accepts TCP connections on a loopback port chosen by the system and joins each one to a new
 * connection on the server's Unix socket. A background thread moves bytes both ways with poll and
 * counts them per connection. Once the stall condition holds, it stops reading the server side; if
 * a link stays held past the guard time, the thread closes both ends and sets the flag guardCut
 * reports. The constructor starts the thread only when binding succeeds, and the destructor stops
 * it through an atomic flag that the loop checks after each poll.
 */
#include "support/StallingProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

constexpr int PollMilliseconds = 50;
constexpr size_t BufferSize = 4096;

// One proxied connection holds its two descriptors, the bytes moved each way, and the time the
// stall first held; descriptors of -1 mark a closed link for removal.
struct Link {
    int client = -1;
    int server = -1;
    qint64 fromClient = 0;
    qint64 fromServer = 0;
    std::optional<std::chrono::steady_clock::time_point> heldSince;
};

int connectUnix(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    // A path longer than sun_path is cut short, and the zeroed last byte keeps the name
    // terminated.
    std::copy_n(name.constData(), std::min<size_t>(name.size(), sizeof address.sun_path - 1),
                address.sun_path);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Loops until all size bytes are sent. MSG_NOSIGNAL makes a closed peer return an error instead of
// raising SIGPIPE.
bool sendAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

// Moves what one side has to the other, at most limit bytes; false when the connection ended.
bool pass(int from, int to, qint64 limit, qint64& counted) {
    char buffer[BufferSize];
    // At most limit bytes are read, capped at the buffer size. For example, with serverBytes at
    // 100 and 60 already passed, limit is 40, so the count stops exactly at 100.
    const auto wanted = static_cast<size_t>(std::min<qint64>(limit, BufferSize));
    const ssize_t got = ::recv(from, buffer, wanted, 0);
    if (got <= 0 || !sendAll(to, buffer, got))
        return false;
    counted += got;
    return true;
}

void closeLink(Link& link) {
    ::close(link.client);
    ::close(link.server);
    // Both descriptors set to -1 mark the link for the erase_if in serve.
    link.client = link.server = -1;
}

} // namespace

StallingProxy::StallingProxy(const QString& serverSocket, Stall stall, std::chrono::seconds guard)
    : m_serverSocket(serverSocket), m_stall(stall), m_guard(guard) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Binding port 0 on loopback lets the system pick a free port, which getsockname then reads
    // back. On any failure the port stays 0 and no thread is started.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 4) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

StallingProxy::~StallingProxy() {
    // Setting the flag first lets serve leave its loop after at most one more poll timeout, and
    // serve closes the remaining links. The listener is closed only after the thread has been
    // joined.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listener);
}

void StallingProxy::serve() {
    std::vector<Link> links;
    // A link is held once either threshold is reached; a negative threshold never triggers.
    const auto held = [this](const Link& link) {
        return (m_stall.clientBytes >= 0 && link.fromClient >= m_stall.clientBytes) ||
               (m_stall.serverBytes >= 0 && link.fromServer >= m_stall.serverBytes);
    };
    while (!m_stop) {
        std::vector<pollfd> watched{{m_listener, POLLIN, 0}};
        for (const Link& link : links) {
            watched.push_back({link.client, POLLIN, 0});
            // While a link is held, its server side is polled for no events, so the server's data
            // stays unread in the socket; hangups and errors can still appear in revents.
            watched.push_back({link.server, static_cast<short>(held(link) ? 0 : POLLIN), 0});
        }
        ::poll(watched.data(), watched.size(), PollMilliseconds);
        for (size_t i = 0; i < links.size(); ++i) {
            Link& link = links[i];
            // The descriptors were pushed in pairs after the listener, so link i has its client at
            // 1+2i and its server at 2+2i. This holds because links are only erased or added after
            // this loop.
            const short fromClient = watched[1 + 2 * i].revents;
            const short fromServer = watched[2 + 2 * i].revents;
            bool open = true;
            // Any revents, including a hangup or an error, leads to a read; a read of zero or less
            // ends the link.
            if (fromClient != 0)
                open = pass(link.client, link.server, BufferSize, link.fromClient);
            if (open && fromServer != 0 && !held(link)) {
                // With a server threshold, only the bytes remaining up to it are read; without
                // one, a full buffer.
                const qint64 allowed =
                    m_stall.serverBytes >= 0 ? m_stall.serverBytes - link.fromServer : qint64{BufferSize};
                open = pass(link.server, link.client, allowed, link.fromServer);
            }
            // The hold time starts at the first pass in which the link is seen held.
            if (open && held(link) && !link.heldSince)
                link.heldSince = std::chrono::steady_clock::now();
            // A link held longer than the guard is closed and the cut is recorded for guardCut.
            if (open && link.heldSince && std::chrono::steady_clock::now() - *link.heldSince > m_guard) {
                m_guardCut = true;
                open = false;
            }
            if (!open)
                closeLink(link);
        }
        std::erase_if(links, [](const Link& link) { return link.client < 0; });
        // A new connection is accepted only after the existing links are served, so the index
        // pairing above stays valid. If the server socket cannot be reached, the client is closed
        // at once.
        if ((watched[0].revents & POLLIN) != 0) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            const int server = connectUnix(m_serverSocket);
            if (server < 0)
                ::close(client);
            else
                links.push_back({client, server, 0, 0, std::nullopt});
        }
    }
    // Links still open when the stop flag is seen are closed here.
    for (Link& link : links)
        closeLink(link);
}

} // namespace testsupport
