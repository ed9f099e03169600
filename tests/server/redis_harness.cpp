/*
 * Runs a redis-server as a child process: the constructor picks port and folder once, and start()
 * and stop() reuse them, so a restart finds the same address and data.
 */
#include "tests/server/redis_harness.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace kazoot::test {

namespace {

// A free TCP port on the loopback, as the kernel hands one out.
int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, which asks the kernel to choose; getsockname then tells which it
    // took.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

}  // namespace

RedisServer::RedisServer() : port_(freePort()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kazoot-redis-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    start();
}

RedisServer::~RedisServer() {
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void RedisServer::start() {
    pid_ = fork();
    if (pid_ == 0) {
        const std::string port = std::to_string(port_);
        const std::string log = (folder_ / "redis.log").string();
        // With appendfsync always, a write is on disk before its reply. Without daemonizing, pid_
        // stays the server's own.
        execlp("redis-server", "redis-server", "--port", port.c_str(), "--bind", "127.0.0.1", "--dir", folder_.c_str(),
               "--appendonly", "yes", "--appendfsync", "always", "--save", "", "--daemonize", "no", "--loglevel",
               "warning", "--logfile", log.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    using namespace std::chrono_literals;
    for (int i = 0; i < 250; ++i) {
        // A new probe each time, since a store that failed pauses before connecting again. The 250
        // sleeps of 20 ms make 5 s.
        server::RedisRoomStore probe(address(), "probe", "");
        if (probe.available()) return;
        std::this_thread::sleep_for(20ms);
    }
    throw std::runtime_error("redis-server did not start on port " + std::to_string(port_));
}

void RedisServer::stop() {
    if (pid_ <= 0) return;
    // A paused process would leave SIGTERM pending and waitpid waiting, so it is woken first.
    kill(pid_, SIGCONT);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// Needs a running server: stop() leaves pid_ at -1, which kill takes as every process it may
// signal.
void RedisServer::pause() { kill(pid_, SIGSTOP); }
void RedisServer::carryOn() { kill(pid_, SIGCONT); }

}  // namespace kazoot::test
