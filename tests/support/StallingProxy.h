#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <thread>

namespace testsupport {

// Passes TCP connections on 127.0.0.1 through to a server's Unix socket and, from a chosen point
// on, holds back what the server answers, as a network path does that stalls in mid-reply while
// both ends stay alive.
class StallingProxy {
public:
    // The server's bytes are held once the client has sent clientBytes, or once serverBytes have
    // passed on one connection; a negative count never holds.
    struct Stall {
        qint64 clientBytes = -1;
        qint64 serverBytes = -1;
    };

    // A connection still held after guard is cut, so that a client that never gives up cannot
    // hang the test run.
    StallingProxy(const QString& serverSocket, Stall stall, std::chrono::seconds guard);
    ~StallingProxy();
    StallingProxy(const StallingProxy&) = delete;
    StallingProxy& operator=(const StallingProxy&) = delete;

    quint16 port() const { return m_port; }
    // True when the guard had to cut a held connection: the client waited for ever.
    bool guardCut() const { return m_guardCut; }

private:
    void serve();

    const QString m_serverSocket;
    const Stall m_stall;
    const std::chrono::seconds m_guard;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_guardCut = false;
    std::thread m_thread;
};

} // namespace testsupport
