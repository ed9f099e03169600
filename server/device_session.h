#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <memory>
#include <string>

#include "server/room.h"

namespace kazoot::server {

class Server;

// A device's WebSocket: reads its messages one at a time (at most 4096 bytes
// each, 60 a second with a burst of 120), hands them to its room, and writes
// what the room sends one message at a time from a queue. A device that
// falls more than 64 KiB behind has its queue dropped and gets the room's
// state and the whole screen again.
class DeviceSession : public std::enable_shared_from_this<DeviceSession>, public DeviceLink {
public:
    DeviceSession(boost::asio::ip::tcp::socket&& socket, Server& server);
    ~DeviceSession() override;

    // Take the upgrade request and start.
    void run(boost::beast::http::request<boost::beast::http::string_body> request);

    void sendText(std::shared_ptr<const std::string> message, bool keep) override;
    void sendScreen(std::shared_ptr<const std::string> frame) override;
    void closeWith(int code, const std::string& reason) override;
    // The server is gone (the program ends): tell it nothing more.
    void forgetServer() { server_ = nullptr; }

private:
    struct Outgoing {
        std::shared_ptr<const std::string> data;
        bool binary = false;
        bool keep = false;
        bool close = false;
        boost::beast::websocket::close_reason reason;
    };

    void accepted(const boost::system::error_code& error);
    void readSome();
    void readDone(const boost::system::error_code& error, std::size_t bytes);
    void handle(const std::string& text);
    void enqueue(Outgoing outgoing);
    void writeNext();
    void written(const boost::system::error_code& error, std::size_t bytes);
    void ended();
    // A token of the rate limit; false when the device sends too fast.
    bool takeToken();

    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
    Server* server_;
    boost::beast::flat_buffer buffer_;
    std::deque<Outgoing> queue_;
    std::size_t queuedBytes_ = 0;
    std::shared_ptr<Room> room_;
    std::string originProblem_;
    double tokens_;
    double tokensAt_;
    bool writing_ = false;
    bool writeScheduled_ = false;
    bool closing_ = false;
    bool ended_ = false;
    bool resending_ = false;
};

}  // namespace kazoot::server
