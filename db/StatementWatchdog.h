#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace vellum::db {

// Cuts a connection's socket when a statement gets no answer in time. A server that is stopped
// rather than dead never answers, and its own statement timeout cannot run either; only the
// client can end the wait.
class StatementWatchdog {
public:
    StatementWatchdog(int socket, std::chrono::milliseconds limit);
    ~StatementWatchdog();
    StatementWatchdog(const StatementWatchdog&) = delete;
    StatementWatchdog& operator=(const StatementWatchdog&) = delete;

    // Watches one statement for as long as it lives. Watches may nest: each wait of a statement for
    // the server (its savepoints, its reply, what the driver asks while the rows are read) gets the
    // whole limit, and the watch ends with the outermost one.
    class Watch {
    public:
        explicit Watch(StatementWatchdog& dog) : m_dog(dog) { m_dog.arm(); }
        ~Watch() { m_dog.disarm(); }
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        StatementWatchdog& m_dog;
    };

    // True once the socket was cut; the connection is gone for good then.
    bool fired() const;
    std::chrono::milliseconds limit() const { return m_limit; }

private:
    void arm();
    void disarm();
    void run();

    const int m_socket;
    const std::chrono::milliseconds m_limit;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    int m_depth = 0;
    bool m_fired = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace vellum::db
