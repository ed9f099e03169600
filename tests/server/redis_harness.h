#pragma once

#include <sys/types.h>

#include <filesystem>

#include "server/redis_room_store.h"

namespace kazoot::test {

// A redis-server of one test's own on a free port of 127.0.0.1, with its
// append-only file in a folder of its own (so a restart keeps what it had),
// stopped by its PID.
class RedisServer {
public:
    RedisServer();
    ~RedisServer();
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    // Start it (again) and wait until it answers.
    void start();
    // Stop it cleanly (SIGTERM) and wait for it to end.
    void stop();
    // Stop it from answering (SIGSTOP), and let it go on (SIGCONT).
    void pause();
    void carryOn();
    server::RedisAddress address() const { return server::RedisAddress{"127.0.0.1", port_}; }
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

private:
    std::filesystem::path folder_;
    int port_;
    pid_t pid_ = -1;
};

}  // namespace kazoot::test
