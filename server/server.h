#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "console/host.h"
#include "server/options.h"
#include "server/room.h"
#include "server/room_store.h"

namespace kazoot::server {

class DeviceSession;

// A room a device asked for: the room when this process runs it, else where
// the site runs it, or that the site's store does not answer.
struct RoomLookup {
    std::shared_ptr<Room> room;
    std::string movedTo;       // another process runs it: its address
    bool unavailable = false;  // the store did not answer: try again later
};

// The server: one port for the page's files, the QR codes, /api/server and
// the devices' WebSocket (/ws), and every room. One io_context on one
// thread runs it all; no handler ever waits.
class Server {
public:
    Server(boost::asio::io_context& io, const ServerOptions& options, RoomStore& store, Clock& clock,
           RoomSettings settings);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Bring back every kept room, then listen. Throws std::runtime_error
    // saying why the address cannot be listened on.
    void start();
    // The port listened on (the one chosen, for port 0).
    unsigned short port() const;
    // Close every device with 1001, stop the rooms (kept as they are) and
    // let io_context::run return.
    void stop();

    // Rooms for the devices.
    std::shared_ptr<Room> openRoom(std::string& ownerToken);
    std::shared_ptr<Room> roomByCode(const std::string& code) const;
    std::shared_ptr<Room> roomByWatchCode(const std::string& code) const;
    // A room by its play or watch code: run here (loaded from the site's
    // store if it is free), or where it runs.
    RoomLookup lookUp(const std::string& code);
    RoomLookup lookUpWatch(const std::string& watchCode);

    const ServerOptions& options() const { return options_; }
    const std::filesystem::path& site() const { return site_; }
    bool stopping() const { return stopping_; }

    // Device sessions tell the server they are there, so stop() reaches them all.
    void sessionBegan(DeviceSession* session) { sessions_.insert(session); }
    void sessionEnded(DeviceSession* session);

private:
    void accept();
    std::shared_ptr<Room> addRoom(StoredRoom kept);
    void roomClosed(Room& room);
    // Once a second on a site of several processes: keep this process's
    // rooms its own, and stop those another process took over.
    void tick();

    boost::asio::io_context& io_;
    const ServerOptions& options_;
    RoomStore& store_;
    Clock& clock_;
    RoomSettings settings_;
    std::filesystem::path site_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer stopTimer_;
    boost::asio::steady_timer tickTimer_;
    bool storeAnswered_ = true;
    std::unordered_map<std::string, std::shared_ptr<Room>> byCode_;
    std::unordered_map<std::string, std::shared_ptr<Room>> byWatchCode_;
    std::unordered_set<DeviceSession*> sessions_;
    bool stopping_ = false;
};

}  // namespace kazoot::server
