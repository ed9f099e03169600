/*
 * Listens for connections, answers plain HTTP requests and keeps the table of rooms this process
 * runs. An accepted socket goes to an HttpSession, which loops through read, answer and write
 * until the connection ends or an upgrade hands the socket to a DeviceSession. Rooms enter the two
 * maps through addRoom(), whether loaded at the start, newly opened or found in the store by a
 * lookup, and leave them through roomClosed(). Stopping sets stopping_ first, which the accept
 * loop, the tick, the lookups and the end of each session look at, and the io_context is stopped
 * once the sessions are gone or the grace time is over.
 */
#include "server/server.h"

#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "server/device_session.h"
#include "server/http_files.h"

namespace kazoot::server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;

namespace {

constexpr auto kHttpReadTimeout = std::chrono::seconds(30);
constexpr std::size_t kMaxRequestBody = 8 * 1024;     // the server takes no uploads
constexpr auto kStopGrace = std::chrono::seconds(3);  // devices' close handshakes at a stop, at most

// One HTTP connection: requests one after another (keep-alive), each answered
// from the site folder, the QR code maker or /api/server; an upgrade to /ws
// becomes a DeviceSession.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(tcp::socket&& socket, Server& server) : stream_(std::move(socket)), server_(server) {}

    void run() { read(); }

private:
    // The handler holds the session through shared_from_this(); nothing else owns it, so it ends
    // as soon as no read or write is pending.
    void read() {
        // A parser serves one message only, so each request gets a new one. buffer_ stays, as it
        // may already hold the beginning of the next request.
        parser_.emplace();
        parser_->body_limit(kMaxRequestBody);
        // Set anew for each request, so a kept-open connection that sends nothing is dropped after
        // this time as well.
        stream_.expires_after(kHttpReadTimeout);
        http::async_read(stream_, buffer_, *parser_,
                         beast::bind_front_handler(&HttpSession::readDone, shared_from_this()));
    }

    void readDone(const boost::system::error_code& error, std::size_t /*bytes*/) {
        // The client closed between two requests, which is the normal end of a kept-open
        // connection.
        if (error == http::error::end_of_stream) return shutdown();
        // A timeout, a malformed request or a body over the limit ends here without an answer: no
        // new read starts, so the session and its socket go.
        if (error) return;
        http::request<http::string_body> request = parser_->release();
        if (websocket::is_upgrade(request)) {
            if (targetPath(request.target()) == "/ws" && !server_.stopping()) {
                // The socket moves out of stream_, so this session must not read or write again;
                // returning without a new read lets it end.
                std::make_shared<DeviceSession>(stream_.release_socket(), server_)->run(std::move(request));
                return;
            }
            return sendText(request, http::status::not_found, "text/plain; charset=utf-8", "No WebSocket here.\n");
        }
        answer(request);
    }

    // Answer one request.
    void answer(const http::request<http::string_body>& request) {
        // HEAD takes the same path as GET, and sendFile() and sendText() leave out the body at the
        // end, so both methods give the same headers.
        if (request.method() != http::verb::get && request.method() != http::verb::head) {
            return sendText(request, http::status::method_not_allowed, "text/plain; charset=utf-8",
                            "Only GET and HEAD.\n");
        }
        const std::string_view target(request.target().data(), request.target().size());
        const std::string_view path = targetPath(target);
        if (path == "/api/server") {
            return sendText(request, http::status::ok, "application/json",
                            "{\"server\":\"kazoot-server\",\"version\":\"1.0\"}");
        }
        if (path == "/qr.svg") {
            const std::optional<std::string> text = queryValue(target, "text");
            if (!text || text->empty()) {
                return sendText(request, http::status::bad_request, "text/plain; charset=utf-8",
                                "Give the text of the QR code: /qr.svg?text=...\n");
            }
            if (text->size() > kMaxQrTextBytes) {
                // The number is written out in the text, so it must be changed together with
                // kMaxQrTextBytes.
                return sendText(request, http::status::uri_too_long, "text/plain; charset=utf-8",
                                "A QR code holds at most 512 bytes of text here.\n");
            }
            const std::optional<std::string> svg = qrSvg(*text);
            if (!svg) {
                return sendText(request, http::status::internal_server_error, "text/plain; charset=utf-8",
                                "The QR code could not be made.\n");
            }
            return sendText(request, http::status::ok, "image/svg+xml", *svg);
        }
        sendFile(request, target);
    }

    void sendFile(const http::request<http::string_body>& request, std::string_view target) {
        // Without a site folder each path that reaches this point is answered with 404.
        const std::optional<std::filesystem::path> file =
            server_.site().empty() ? std::nullopt : siteFile(server_.site(), target);
        if (!file) return sendText(request, http::status::not_found, "text/plain; charset=utf-8", "Not found.\n");
        const std::string accepted(request[http::field::accept_encoding]);
        std::filesystem::path sent = *file;
        std::string coding;
        // The order is the server's preference: a client that accepts both gets the .br file if
        // there is one, else the .gz file, else the plain file.
        for (const auto& [name, suffix] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
            if (!acceptsEncoding(accepted, name)) continue;
            if (const std::optional<std::filesystem::path> compressed = siteSibling(server_.site(), *file, suffix)) {
                sent = *compressed;
                coding = name;
                break;
            }
        }
        // Vary is needed even when the plain file goes out: a shared cache could otherwise hand a
        // compressed copy to a client that cannot read it, or the plain one to all.
        const bool variants = siteSibling(server_.site(), *file, ".br") || siteSibling(server_.site(), *file, ".gz");
        beast::error_code error;
        http::file_body::value_type body;
        body.open(sent.c_str(), beast::file_mode::scan, error);
        // The file can vanish between the lookup and the opening, so this is a 404 too.
        if (error) return sendText(request, http::status::not_found, "text/plain; charset=utf-8", "Not found.\n");
        // Read before the body is moved into the response below.
        const std::uint64_t size = body.size();
        auto response = std::make_shared<http::response<http::file_body>>(
            std::piecewise_construct, std::make_tuple(std::move(body)),
            std::make_tuple(http::status::ok, request.version()));
        response->set(http::field::server, "kazoot-server");
        // The type comes from the file asked for, not from the one sent: app.js.br still goes out
        // as app.js, with the coding in a header of its own.
        response->set(http::field::content_type, std::string(mediaType(*file)));
        response->set("X-Content-Type-Options", "nosniff");
        response->set(http::field::cache_control, "no-cache");
        if (!coding.empty()) response->set(http::field::content_encoding, coding);
        if (variants) response->set(http::field::vary, "Accept-Encoding");
        response->content_length(size);
        response->keep_alive(request.keep_alive());
        if (request.method() == http::verb::head) {
            auto head = std::make_shared<http::response<http::empty_body>>(http::status::ok, request.version());
            // Content-Length is copied along, so a HEAD tells the size the GET would have.
            for (const auto& field : *response) head->set(field.name_string(), field.value());
            head->keep_alive(request.keep_alive());
            return write(head);
        }
        write(response);
    }

    void sendText(const http::request<http::string_body>& request, http::status status, std::string_view type,
                  std::string body) {
        auto response = std::make_shared<http::response<http::string_body>>(status, request.version());
        response->set(http::field::server, "kazoot-server");
        response->set(http::field::content_type, std::string(type));
        response->set("X-Content-Type-Options", "nosniff");
        response->set(http::field::cache_control, "no-cache");
        response->keep_alive(request.keep_alive());
        const bool head = request.method() == http::verb::head;
        response->body() = std::move(body);
        // Sets Content-Length from the body, so the body of a HEAD answer may be emptied only
        // after it; the other way round the header would say 0.
        response->prepare_payload();
        if (head) response->body().clear();
        write(response);
    }

    template <class Message>
    void write(std::shared_ptr<Message> response) {
        // True when the end of the connection marks the end of the message, as when the client
        // asked not to keep it open.
        const bool close = response->need_eof();
        http::async_write(
            stream_, *response,
            [self = shared_from_this(), response, close](const boost::system::error_code& error, std::size_t) {
                if (error) return;
                if (close) return self->shutdown();
                // The next request is read only after this answer is out, so answers keep the
                // order of the requests.
                self->read();
            });
    }

    void shutdown() {
        beast::error_code ignored;
        // Closes the sending side only, so the client sees the end after the last byte; the socket
        // itself closes when the session goes.
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }

    beast::tcp_stream stream_;
    Server& server_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
};

}  // namespace

Server::Server(boost::asio::io_context& io, const ServerOptions& options, RoomStore& store, Clock& clock,
               RoomSettings settings)
    : io_(io),
      options_(options),
      store_(store),
      clock_(clock),
      settings_(std::move(settings)),
      site_(options.site),
      acceptor_(io),
      stopTimer_(io),
      tickTimer_(io) {}

Server::~Server() {
    // This walks the set itself, so forgetServer() must not lead to sessionEnded(), which erases
    // from it.
    for (DeviceSession* session : sessions_) session->forgetServer();
    for (auto& [code, room] : byCode_) room->close(1001, "The server is stopping.", false);
}

void Server::start() {
    // The rooms are in the maps before the port opens, so the first device to connect already
    // finds them.
    for (StoredRoom& kept : store_.loadAll()) addRoom(std::move(kept));
    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address(options_.address, error);
    if (error) throw std::runtime_error("cannot listen on " + options_.address + ": not an IP address");
    const tcp::endpoint endpoint(address, options_.port);
    const std::string where = options_.address + ":" + std::to_string(options_.port);
    acceptor_.open(endpoint.protocol(), error);
    // Each step runs only if those before it succeeded, so the message below names the first
    // failure.
    if (!error) acceptor_.set_option(boost::asio::socket_base::reuse_address(true), error);
    if (!error) acceptor_.bind(endpoint, error);
    if (!error) acceptor_.listen(boost::asio::socket_base::max_listen_connections, error);
    if (error) throw std::runtime_error("cannot listen on " + where + ": " + error.message());
    accept();
    if (!options_.redis.empty()) tick();
}

void Server::tick() {
    if (stopping_) return;
    for (const std::string& code : store_.tick()) {
        // A room that was already forgotten here gives nullptr and is passed over.
        if (const std::shared_ptr<Room> room = roomByCode(code)) {
            room->close(1013, "The room moved to another process of the site; connect again.", false);
        }
    }
    // Logged only when the answer changes, not on each tick.
    if (store_.available() != storeAnswered_) {
        storeAnswered_ = store_.available();
        std::fprintf(stderr, storeAnswered_ ? "kazoot-server: the site's store answers again\n"
                                            : "kazoot-server: the site's store does not answer; no new rooms\n");
    }
    tickTimer_.expires_after(std::chrono::seconds(1));
    tickTimer_.async_wait([this](const boost::system::error_code& error) {
        // A cancelled wait arrives with an error, also when the server is being destroyed, so
        // nothing of the server may be touched then.
        if (!error) tick();
    });
}

unsigned short Server::port() const {
    boost::system::error_code error;
    // Asks the socket rather than the options, so with port 0 it gives the port the system picked;
    // 0 if the acceptor is not open.
    return acceptor_.local_endpoint(error).port();
}

void Server::accept() {
    acceptor_.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
        // Closing the acceptor in stop() completes the pending accept with an error; returning
        // here ends the loop.
        if (stopping_) return;
        if (!error) {
            boost::system::error_code ignored;
            // Turns off the delay that gathers small writes, so short messages such as a single
            // changed cell leave at once.
            socket.set_option(tcp::no_delay(true), ignored);
            std::make_shared<HttpSession>(std::move(socket), *this)->run();
        } else if (error == boost::asio::error::no_descriptors) {
            std::fprintf(stderr, "kazoot-server: out of file descriptors; connections wait\n");
        }
        // Accepts again after an error too, as one failed connection must not end the listening.
        accept();
    });
}

std::shared_ptr<Room> Server::addRoom(StoredRoom kept) {
    auto room = std::make_shared<Room>(io_, clock_, store_, settings_, std::move(kept),
                                       [this](Room& closed) { roomClosed(closed); });
    // Both maps must hold the room, as roomClosed() erases it from both. An entry with the same
    // code would be replaced, so callers add only rooms not yet loaded.
    byCode_[room->code()] = room;
    byWatchCode_[room->watchCode()] = room;
    room->start();
    return room;
}

std::shared_ptr<Room> Server::openRoom(std::string& ownerToken) {
    if (stopping_) return nullptr;
    try {
        StoredRoom fresh = Room::freshRoom(ownerToken);
        // The store must take the room before it is added, so no room is played that the store
        // refused. create() gets it by const reference, so it is still whole for the move below.
        if (!store_.available() || !store_.create(fresh)) {
            std::fprintf(stderr, "kazoot-server: no new room: the store does not answer\n");
            return nullptr;
        }
        return addRoom(std::move(fresh));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kazoot-server: a room could not be opened: %s\n", error.what());
        return nullptr;
    }
}

std::shared_ptr<Room> Server::roomByCode(const std::string& code) const {
    const auto found = byCode_.find(code);
    return found == byCode_.end() ? nullptr : found->second;
}

std::shared_ptr<Room> Server::roomByWatchCode(const std::string& code) const {
    const auto found = byWatchCode_.find(code);
    return found == byWatchCode_.end() ? nullptr : found->second;
}

RoomLookup Server::lookUp(const std::string& code) {
    // A loaded room is answered from memory; the store is asked only about codes unknown here.
    if (std::shared_ptr<Room> room = roomByCode(code)) return {room, {}, false};
    if (stopping_) return {};
    RoomWhereabouts where = store_.find(code);
    switch (where.place) {
        case RoomWhereabouts::Place::here:
            // The store has just given this process the room to run, so it is loaded and started
            // at once.
            if (where.room) return {addRoom(std::move(*where.room)), {}, false};
            return {};
        case RoomWhereabouts::Place::elsewhere: return {nullptr, where.url, false};
        case RoomWhereabouts::Place::unavailable: return {nullptr, {}, true};
        case RoomWhereabouts::Place::missing: return {};
    }
    return {};
}

RoomLookup Server::lookUpWatch(const std::string& watchCode) {
    if (std::shared_ptr<Room> room = roomByWatchCode(watchCode)) return {room, {}, false};
    if (stopping_) return {};
    try {
        // The watch code is first turned into the play code, so a room run by another process is
        // answered with its url in the same way. A failure of either store call counts as the
        // store not answering.
        if (const std::optional<std::string> code = store_.codeOfWatch(watchCode)) return lookUp(*code);
    } catch (const std::runtime_error&) {
        return {nullptr, {}, true};
    }
    return {};
}

// Forgotten on the next turn of the io_context, never inside the room's own call.
void Server::roomClosed(Room& room) {
    // Copied, because the room may be gone when the posted handler runs; erasing the maps'
    // pointers can itself destroy it.
    const std::string code = room.code();
    const std::string watch = room.watchCode();
    boost::asio::post(io_, [this, code, watch] {
        byCode_.erase(code);
        byWatchCode_.erase(watch);
    });
}

void Server::sessionEnded(DeviceSession* session) {
    sessions_.erase(session);
    // The last session to end during a stop ends the server at once, without waiting out the grace
    // time.
    if (stopping_ && sessions_.empty()) io_.stop();
}

void Server::stop() {
    if (stopping_) return;
    // Set before anything is closed, since the handlers and sessions that the closing sets off
    // check it.
    stopping_ = true;
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    // Closing does not shrink the map under this loop, as roomClosed() only posts the erasing.
    for (auto& [code, room] : byCode_) room->close(1001, "The server is stopping.", false);
    // Walks a copy, because a session that ends inside closeWith() would be erased from sessions_
    // in the middle of the loop.
    for (DeviceSession* session : std::unordered_set<DeviceSession*>(sessions_)) {
        session->closeWith(1001, "The server is stopping.");
    }
    if (sessions_.empty()) return io_.stop();
    stopTimer_.expires_after(kStopGrace);
    stopTimer_.async_wait([this](const boost::system::error_code& error) {
        // Reached when some device has not finished its close in time; the io_context then stops
        // with those sessions still open.
        if (!error) io_.stop();
    });
}

}  // namespace kazoot::server
