/*
 * A background thread started at construction sleeps until a deadline exists, then shuts the
 * socket down if that same deadline passes. arm and disarm, called by Watch, count nesting, and
 * each of them moves the deadline a full limit ahead; the outermost disarm clears it. All shared
 * state sits under m_mutex, and the destructor sets m_stopping, wakes the thread and joins it.
 */
#include "StatementWatchdog.h"

#include <sys/socket.h>

namespace vellum::db {

// m_thread is the last member, so the mutex, the condition variable and the flags exist before run
// starts.
StatementWatchdog::StatementWatchdog(int socket, std::chrono::milliseconds limit)
    : m_socket(socket), m_limit(limit), m_thread([this] { run(); }) {}

StatementWatchdog::~StatementWatchdog() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_one();
    m_thread.join();
}

bool StatementWatchdog::fired() const {
    const std::lock_guard lock(m_mutex);
    return m_fired;
}

void StatementWatchdog::arm() {
    {
        const std::lock_guard lock(m_mutex);
        ++m_depth;
        m_deadline = std::chrono::steady_clock::now() + m_limit;
    }
    m_changed.notify_one();
}

void StatementWatchdog::disarm() {
    {
        const std::lock_guard lock(m_mutex);
        if (--m_depth > 0)
            m_deadline = std::chrono::steady_clock::now() + m_limit;
        else
            m_deadline.reset();
    }
    m_changed.notify_one();
}

void StatementWatchdog::run() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (!m_deadline) {
            m_changed.wait(lock);
            continue;
        }
        const auto deadline = *m_deadline;
        // A re-arm or disarm during the wait changes m_deadline, so the timeout is ignored and the
        // loop waits on the new value. Spurious wakeups simply loop again.
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout && m_deadline == deadline) {
            // The blocked call returns with an error as soon as its socket is shut down.
            ::shutdown(m_socket, SHUT_RDWR);
            m_fired = true;
            m_deadline.reset();
        }
    }
}

} // namespace vellum::db
