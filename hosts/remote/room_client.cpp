#include "hosts/remote/room_client.h"

#include <openssl/ssl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>

#include "console/file_descriptor.h"
#include "console/printable_text.h"
#include "hosts/remote/screen_frame.h"

namespace kazoot {

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

constexpr auto kConnectLimit = 10s;               // to reach the server, and for each handshake
constexpr auto kSilentLimit = 30s;                // a server that answers no ping for this long is gone
constexpr auto kFirstRetry = 250ms;               // the first wait before trying again
constexpr auto kLongestRetry = 5000ms;            // and the longest
constexpr auto kStopLimit = 500ms;                // how long the way out waits for the close to be answered
constexpr std::size_t kLongestMessage = 1 << 18;  // a whole screen is 4001 bytes, a printed form some 30 KB
constexpr double kKeysPerSecond = 50.0;           // under the room's limit of 60 a second
constexpr double kKeyBurst = 100.0;               // and its burst of 120

// The close codes of the room (docs/protocol.md).
constexpr std::uint16_t kNotProtocol = 4000;
constexpr std::uint16_t kTooLong = 4001;
constexpr std::uint16_t kWrongOrigin = 4003;
constexpr std::uint16_t kNoRoom = 4004;
constexpr std::uint16_t kBadToken = 4005;
constexpr std::uint16_t kWatcherKey = 4006;
constexpr std::uint16_t kRoomClosed = 4007;

// What a connection tells the client it belongs to, on the network thread.
class ConnectionOwner {
public:
    virtual ~ConnectionOwner() = default;
    virtual void onOpen(unsigned generation) = 0;
    virtual void onMessage(unsigned generation, bool text, std::string data) = 0;
    // The connection is over: `code` is the close code the server gave (0 for
    // none: the connection failed or dropped), `why` its reason or the error's words.
    virtual void onEnd(unsigned generation, bool wasOpen, std::uint16_t code, std::string why) = 0;
};

// One connection to the room, from resolving the server's name to the
// close; one message written at a time, the others queued.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    virtual ~Connection() = default;
    virtual void start() = 0;
    virtual void send(std::string text) = 0;
    virtual void close() = 0;
};

template <class Next>
class Link final : public Connection {
public:
    static constexpr bool kSecure = std::is_same_v<Next, beast::ssl_stream<beast::tcp_stream>>;

    // `link` is where to connect; `origin` the page's origin that is sent.
    Link(net::io_context& io, ssl::context* tls, RoomLink link, std::string origin, ConnectionOwner& owner,
         unsigned generation)
        : resolver_(io),
          ws_(makeStream(io, tls)),
          link_(std::move(link)),
          origin_(std::move(origin)),
          owner_(owner),
          generation_(generation) {}

    void start() override {
        resolver_.async_resolve(link_.host, link_.port,
                                [self = self()](beast::error_code error, const tcp::resolver::results_type& found) {
                                    self->onResolve(error, found);
                                });
    }

    void send(std::string text) override {
        if (ended_) return;
        queue_.push_back(std::move(text));
        if (open_ && !writing_) writeNext();
    }

    void close() override {
        if (ended_ || closing_) return;
        closing_ = true;
        if (!open_) {
            resolver_.cancel();
            beast::get_lowest_layer(ws_).cancel();
            return;
        }
        ws_.async_close(websocket::close_code::normal, [self = self()](beast::error_code) {});
    }

private:
    std::shared_ptr<Link> self() { return std::static_pointer_cast<Link>(shared_from_this()); }

    static websocket::stream<Next> makeStream(net::io_context& io, ssl::context* tls) {
        if constexpr (kSecure) {
            return websocket::stream<Next>(io, *tls);
        } else {
            (void)tls;
            return websocket::stream<Next>(io);
        }
    }

    void onResolve(beast::error_code error, const tcp::resolver::results_type& found) {
        if (error) return end(error);
        beast::get_lowest_layer(ws_).expires_after(kConnectLimit);
        beast::get_lowest_layer(ws_).async_connect(
            found, [self = self()](beast::error_code failed, const tcp::endpoint&) { self->onConnect(failed); });
    }

    void onConnect(beast::error_code error) {
        if (error) return end(error);
        if constexpr (kSecure) {
            // The name the certificate must carry, sent for the server to pick it by
            // (not an address: a name only, as TLS has it).
            beast::error_code notAddress;
            net::ip::make_address(link_.host, notAddress);
            if (notAddress && SSL_set_tlsext_host_name(ws_.next_layer().native_handle(), link_.host.c_str()) != 1) {
                return end(beast::error_code(static_cast<int>(::ERR_get_error()), net::error::get_ssl_category()));
            }
            ws_.next_layer().set_verify_callback(ssl::host_name_verification(link_.host));
            beast::get_lowest_layer(ws_).expires_after(kConnectLimit);
            ws_.next_layer().async_handshake(ssl::stream_base::client,
                                             [self = self()](beast::error_code failed) { self->onTls(failed); });
        } else {
            onTls(error);
        }
    }

    void onTls(beast::error_code error) {
        if (error) return end(error);
        beast::get_lowest_layer(ws_).expires_never();
        websocket::stream_base::timeout limits{};
        limits.handshake_timeout = kConnectLimit;
        limits.idle_timeout = kSilentLimit;
        limits.keep_alive_pings = true;
        ws_.set_option(limits);
        ws_.read_message_max(kLongestMessage);
        websocket::permessage_deflate deflate;
        deflate.client_enable = true;
        ws_.set_option(deflate);
        // The origin of the room's own page, which the server lets in.
        ws_.set_option(websocket::stream_base::decorator([origin = origin_](websocket::request_type& request) {
            request.set(beast::http::field::origin, origin);
            request.set(beast::http::field::user_agent, "kazoot/" KAZOOT_VERSION);
        }));
        ws_.async_handshake(link_.hostHeader(), link_.target,
                            [self = self()](beast::error_code failed) { self->onHandshake(failed); });
    }

    void onHandshake(beast::error_code error) {
        if (error) return end(error);
        open_ = true;
        owner_.onOpen(generation_);
        if (closing_) {
            closing_ = false;
            close();
        }
        read();
        if (!queue_.empty() && !writing_) writeNext();
    }

    void read() {
        ws_.async_read(buffer_, [self = self()](beast::error_code error, std::size_t) { self->onRead(error); });
    }

    void onRead(beast::error_code error) {
        if (error) return end(error);
        std::string data = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        owner_.onMessage(generation_, ws_.got_text(), std::move(data));
        if (!ended_) read();
    }

    void writeNext() {
        writing_ = true;
        ws_.text(true);
        ws_.async_write(net::buffer(queue_.front()),
                        [self = self()](beast::error_code error, std::size_t) { self->onWrite(error); });
    }

    void onWrite(beast::error_code error) {
        writing_ = false;
        if (error) return end(error);
        queue_.pop_front();
        if (!queue_.empty()) writeNext();
    }

    // Tell the owner once, with the server's close code when it closed.
    void end(beast::error_code error) {
        if (ended_) return;
        ended_ = true;
        std::uint16_t code = 0;
        std::string why = error.message();
        if (error == websocket::error::closed) {
            code = ws_.reason().code;
            why = std::string(ws_.reason().reason.c_str());
        }
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
        owner_.onEnd(generation_, open_, code, why);
    }

    tcp::resolver resolver_;
    websocket::stream<Next> ws_;
    beast::flat_buffer buffer_;
    std::deque<std::string> queue_;
    const RoomLink link_;
    const std::string origin_;
    ConnectionOwner& owner_;
    unsigned generation_;
    bool open_ = false;
    bool writing_ = false;
    bool closing_ = false;
    bool ended_ = false;
};

// Whether a close code says the room cannot be played from here, rather
// than that the connection may be tried again.
bool isFinal(std::uint16_t code) {
    switch (code) {
        case kNotProtocol:
        case kTooLong:
        case kWrongOrigin:
        case kNoRoom:
        case kBadToken:
        case kWatcherKey:
        case kRoomClosed: return true;
        default: return false;
    }
}

}  // namespace

class RoomClient::Core final : public ConnectionOwner {
public:
    Core(RoomLink link, SeatWish wish, SeatTokens tokens)
        : link_(std::move(link)),
          wish_(std::move(wish)),
          tokens_(std::move(tokens)),
          work_(net::make_work_guard(io_)),
          retry_(io_),
          stopTimer_(io_),
          wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        if (!wake_.isOpen()) throw std::runtime_error("cannot make the room's wake-up descriptor");
        if (!link_.watching) token_ = tokens_.find(link_.code);
        net::post(io_, [this] { connect(); });
        thread_ = std::thread([this] { io_.run(); });
    }

    ~Core() override {
        net::post(io_, [this] {
            stopping_ = true;
            retry_.cancel();
            work_.reset();
            if (connection_) {
                connection_->close();
                stopTimer_.expires_after(kStopLimit);
                stopTimer_.async_wait([this](beast::error_code) { io_.stop(); });
            }
        });
        thread_.join();
    }

    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    int wakeFd() const { return wake_.get(); }

    RoomNews take() {
        std::uint64_t count = 0;
        while (::read(wake_.get(), &count, sizeof count) > 0) {
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        RoomNews news = std::move(news_);
        news_ = RoomNews{};
        return news;
    }

    void sendKey(HostKey key) {
        net::post(io_, [this, key] { onKey(key); });
    }

private:
    // Start a connection; the one before, if any, has ended.
    void connect() {
        if (stopping_) return;
        ++generation_;
        claimPending_ = -1;
        // Where the room moved to, for this connection only: after a drop the
        // site's own address says where the room is then.
        RoomLink where = movedTo_.value_or(link_);
        movedTo_.reset();
        if (where.secure) {
            if (!tls_) {
                tls_.emplace(ssl::context::tls_client);
                tls_->set_default_verify_paths();
                tls_->set_verify_mode(ssl::verify_peer);
            }
            connection_ = std::make_shared<Link<beast::ssl_stream<beast::tcp_stream>>>(
                io_, &*tls_, std::move(where), link_.origin(), *this, generation_);
        } else {
            connection_ = std::make_shared<Link<beast::tcp_stream>>(io_, nullptr, std::move(where), link_.origin(),
                                                                    *this, generation_);
        }
        connection_->start();
    }

    void onOpen(unsigned generation) override {
        if (generation != generation_) return;
        connection_->send(link_.watching ? watchMessage(link_.code) : joinMessage(link_.code, token_));
    }

    void onMessage(unsigned generation, bool text, std::string data) override {
        if (generation != generation_) return;
        if (!text) return onScreen(data);
        const std::optional<ServerMessage> message = parseServerMessage(data);
        if (!message) return;
        using Kind = ServerMessage::Kind;
        switch (message->kind) {
            case Kind::welcome: onWelcome(*message); break;
            case Kind::room: onRoom(message->view); break;
            case Kind::seated:
                claimPending_ = -1;
                keepToken(message->token);
                break;
            case Kind::tone: publish({RoomEvent::Kind::tone, message->frequencyHz, message->seconds, {}, 0}); break;
            case Kind::silence: publish({RoomEvent::Kind::silence, 0, 0, {}, 0}); break;
            case Kind::bell: publish({RoomEvent::Kind::bell, 0, 0, {}, 0}); break;
            case Kind::print: publish({RoomEvent::Kind::print, 0, 0, message->text, 0}); break;
            case Kind::refused:
                claimPending_ = -1;
                publish({RoomEvent::Kind::refused, 0, 0, message->text, 0});
                break;
            case Kind::ended:
                ended_ = true;
                publish({RoomEvent::Kind::ended, 0, 0, message->text, message->status});
                break;
            case Kind::moved:
                movedTo_ = movedRoomLink(link_, message->text);
                if (!movedTo_) return lose("the room moved to an address on another server, which is not followed.");
                moving_ = true;
                break;
            case Kind::other: break;
        }
    }

    void onWelcome(const ServerMessage& message) {
        welcomed_ = true;
        everWelcomed_ = true;
        retryWait_ = kFirstRetry;
        watcher_ = link_.watching || message.role == "watcher";
        if (!watcher_) keepToken(message.token);
        setConnection(RoomConnection::connected);
    }

    // Keep a token the room gave, for this run and the next.
    void keepToken(const std::string& token) {
        if (!isRoomCode(token) || link_.watching) return;
        token_ = token;
        std::string problem;
        tokens_.keep(link_.code, token, problem);  // not kept: the seat is still this run's
    }

    void onRoom(const RoomView& view) {
        if (view.you >= 0) claimPending_ = -1;
        if (!watcher_ && claimPending_ < 0) {
            if (const std::optional<int> seat = seatToClaim(view, wish_)) {
                claimPending_ = *seat;
                connection_->send(claimMessage(*seat));
            }
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        news_.room = view;
        notify();
    }

    void onScreen(const std::string& data) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!applyScreenFrame(data, screen_, haveScreen_)) {
            // Out of step with the room (or a message of a later kind): ask for all of it.
            connection_->send(R"({"t":"full"})");
            return;
        }
        news_.screen = screen_;
        notify();
    }

    void onKey(HostKey key) {
        if (!welcomed_ || watcher_ || wish_.watch || ended_ || !connection_) return;
        const auto now = std::chrono::steady_clock::now();
        const double since = std::chrono::duration<double>(now - lastKeyAt_).count();
        lastKeyAt_ = now;
        allowance_ = std::min(kKeyBurst, allowance_ + since * kKeysPerSecond);
        if (allowance_ < 1.0) return;
        allowance_ -= 1.0;
        connection_->send(keyMessage(key));
    }

    void onEnd(unsigned generation, bool wasOpen, std::uint16_t code, std::string why) override {
        if (generation != generation_) return;
        connection_.reset();
        welcomed_ = false;
        if (stopping_) {
            stopTimer_.cancel();
            return;
        }
        if (ended_ || lost_) return;  // the run is over: the game's side ends it
        if (moving_) {
            moving_ = false;
            connect();
            return;
        }
        if (code == kBadToken && token_ && !link_.watching) {
            // A token kept from a room that no longer knows it: join as a new device.
            tokens_.forget(link_.code);
            token_.reset();
            connect();
            return;
        }
        // A room that is gone takes its token with it, so the folder of tokens does not grow for ever.
        if ((code == kNoRoom || code == kRoomClosed) && !link_.watching) tokens_.forget(link_.code);
        if (isFinal(code)) return lose(finalWords(code, why));
        if (!everWelcomed_) {
            // Never joined: a wrong link or a server that is not there, said at once.
            if (!wasOpen) return lose("cannot reach the room's server at " + link_.hostHeader() + ": " + why + ".");
            if (code == 0) return lose("the room's server at " + link_.hostHeader() + " closed the connection.");
        }
        setConnection(RoomConnection::reconnecting);
        retry_.expires_after(retryWait_);
        retryWait_ = std::min<std::chrono::milliseconds>(retryWait_ * 2, kLongestRetry);
        retry_.async_wait([this](beast::error_code error) {
            if (!error) connect();
        });
    }

    // The words for a close that ends the run.
    std::string finalWords(std::uint16_t code, const std::string& why) const {
        switch (code) {
            case kNoRoom: return "there is no such room at " + link_.hostHeader() + " (it may have been closed).";
            case kBadToken: return "the room at " + link_.hostHeader() + " did not take this device's seat token.";
            case kRoomClosed: return "the room was closed.";
            case kWrongOrigin: return "the room's server at " + link_.hostHeader() + " does not let this client in.";
            default:
                return "the room's server closed the connection (" + std::to_string(code) + ": " + printableQuote(why) +
                       ").";
        }
    }

    void lose(const std::string& words) {
        lost_ = true;
        publish({RoomEvent::Kind::lost, 0, 0, words, 0});
    }

    void setConnection(RoomConnection state) {
        const std::lock_guard<std::mutex> lock(mutex_);
        news_.connection = state;
        notify();
    }

    void publish(RoomEvent event) {
        const std::lock_guard<std::mutex> lock(mutex_);
        news_.events.push_back(std::move(event));
        notify();
    }

    // Wake the game's side; with mutex_ held.
    void notify() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
    }

    const RoomLink link_;
    const SeatWish wish_;
    const SeatTokens tokens_;
    net::io_context io_;
    net::executor_work_guard<net::io_context::executor_type> work_;
    std::optional<ssl::context> tls_;
    net::steady_timer retry_;
    net::steady_timer stopTimer_;
    std::shared_ptr<Connection> connection_;
    unsigned generation_ = 0;
    std::optional<std::string> token_;
    std::optional<RoomLink> movedTo_;  // where the next connection goes, when the room moved
    bool moving_ = false;
    std::chrono::milliseconds retryWait_ = kFirstRetry;
    int claimPending_ = -1;
    bool welcomed_ = false;
    bool everWelcomed_ = false;
    bool watcher_ = false;
    bool ended_ = false;
    bool lost_ = false;
    bool stopping_ = false;
    double allowance_ = kKeyBurst;
    std::chrono::steady_clock::time_point lastKeyAt_ = std::chrono::steady_clock::now();

    // The screen as the room has drawn it, on the network thread.
    CellGrid screen_{};
    bool haveScreen_ = false;

    std::mutex mutex_;  // guards news_
    RoomNews news_;
    FileDescriptor wake_;
    std::thread thread_;  // last: started once everything else is built
};

RoomClient::RoomClient(RoomLink link, SeatWish wish, SeatTokens tokens)
    : core_(std::make_unique<Core>(std::move(link), std::move(wish), std::move(tokens))) {}

RoomClient::~RoomClient() = default;

int RoomClient::wakeFd() const { return core_->wakeFd(); }

RoomNews RoomClient::take() { return core_->take(); }

void RoomClient::sendKey(HostKey key) { core_->sendKey(key); }

}  // namespace kazoot
