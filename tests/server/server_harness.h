#pragma once

#include <sys/types.h>

#include <boost/asio/io_context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"

namespace kazoot::test {

// A folder of its own for one test, removed at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// kazoot-server started for one test on a free port of 127.0.0.1 (port 0,
// the chosen one read from its first line) with the state folder it is
// given, stopped by its PID.
class ServerProcess {
public:
    ServerProcess(const std::filesystem::path& state, std::vector<std::string> options = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    unsigned short port() const { return port_; }
    pid_t pid() const { return pid_; }
    // Send `signal` and wait (up to 10 s) for the process to end; its exit
    // status, or 128 + the signal that ended it.
    int stop(int signal);
    // What it wrote to standard error so far.
    std::string errors() const;
    // Its resident memory now, in KiB (VmRSS).
    long residentKiB() const;

private:
    pid_t pid_ = -1;
    unsigned short port_ = 0;
    std::filesystem::path errorsFile_;
};

// A device for tests: a WebSocket to a server with a deadline on every
// wait. It keeps the screen as the frames paint it and every text message.
class DeviceClient {
public:
    struct Setup {
        std::string origin;          // an Origin header to send, if any
        bool deflate = true;         // offer permessage-deflate
        int receiveBufferBytes = 0;  // a small socket buffer, for a slow reader (0: the system's)
    };
    explicit DeviceClient(unsigned short port, Setup setup);
    explicit DeviceClient(unsigned short port) : DeviceClient(port, Setup{}) {}
    ~DeviceClient();

    // Send one text (or binary) message.
    void send(const std::string& message, bool binary = false);
    // One key: an ordinary character or an extended scan code.
    void key(char character);
    void extended(int scanCode);
    void keys(std::string_view characters);

    // Take messages until `done` holds or `seconds` pass; false on the deadline.
    bool waitUntil(const std::function<bool()>& done, double seconds = 10);
    // Take messages until the screen shows `text` somewhere.
    bool waitForText(std::string_view text, double seconds = 10);
    // Take whatever arrives for `seconds`.
    void drain(double seconds);

    // The screen as painted so far; row 1-25 as the characters it shows.
    const CellGrid& screen() const { return screen_; }
    std::string row(int row) const;
    bool shows(std::string_view text) const;
    std::string dump() const;

    // Every text message so far, and the last of a kind ("" when none).
    const std::vector<std::string>& texts() const { return texts_; }
    std::string last(std::string_view kind) const;
    int count(std::string_view kind) const;
    int wholeScreens() const { return wholeScreens_; }
    bool badFrame() const { return badFrame_; }

    // How the server closed the connection, once it has.
    bool closed() const { return closed_; }
    int closeCode() const { return closeCode_; }
    const std::string& closeReason() const { return closeReason_; }

private:
    void readNext();

    boost::asio::io_context io_;
    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
    boost::beast::flat_buffer buffer_;
    CellGrid screen_{};
    std::vector<std::string> texts_;
    int wholeScreens_ = 0;
    bool badFrame_ = false;
    bool closed_ = false;
    int closeCode_ = 0;
    std::string closeReason_;
};

// A string field of a flat JSON message ("" when absent), and a number field.
std::string jsonField(const std::string& message, std::string_view name);
long jsonNumber(const std::string& message, std::string_view name, long otherwise = -999);

}  // namespace kazoot::test
