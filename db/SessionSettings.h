#pragma once

namespace vellum::db {

// How long a connection waits before it gives up, from vellum.ini's server profile.
struct SessionSettings {
    // A statement that runs longer ends; a server that does not answer at all counts as lost.
    int statementTimeoutSeconds = 60;
    // Waiting for a row or table another session holds.
    int lockTimeoutSeconds = 10;
    // TCP keepalives find a dead network path while the connection is idle.
    int keepAliveIdleSeconds = 60;
    int keepAliveIntervalSeconds = 10;
    int keepAliveCount = 3;
};

} // namespace vellum::db
