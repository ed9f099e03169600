/*
 * Carries one device's WebSocket connection from the handshake to its end, between the network and
 * a room. Reading is a loop: readSome asks for a piece, readDone gathers pieces into messages, and
 * handle uses them first to find a room and then to act in it. Writing is a queue: sendText,
 * sendScreen and closeWith add to it, and writeNext sends one entry at a time. The handlers hold
 * shared_from_this, so a shared_ptr must own the session before run is called. A failed read, not
 * a failed write, ends the session.
 */
#include "server/device_session.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "server/messages.h"
#include "server/options.h"
#include "server/server.h"

namespace kazoot::server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

namespace {

constexpr double kMessagesPerSecond = 60;  // the rate limit
constexpr double kMessageBurst = 120;
constexpr std::size_t kMaxQueuedBytes = 64 * 1024;  // a device further behind gets the whole screen again
constexpr std::size_t kMaxCloseReason = 123;        // what a close frame has room for
constexpr int kDeflateWindowBits = 10;              // a 1 KiB window each way
constexpr int kDeflateMemoryLevel = 3;              // zlib's memLevel: a 1024-entry hash

double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Whether two origins are one: scheme, host and port alike, whatever the case.
bool sameOrigin(std::string a, std::string b) {
    for (std::string* origin : {&a, &b}) {
        std::transform(origin->begin(), origin->end(), origin->begin(),
                       [](unsigned char c) { return std::tolower(c); });
        // Only one trailing slash is forgiven, and a port is compared as written.
        if (!origin->empty() && origin->back() == '/') origin->pop_back();
    }
    return a == b;
}

// A control frame carries at most 125 bytes and the code takes two of them, so longer words are
// cut to 123.
websocket::close_reason reasonOf(int code, const std::string& words) {
    websocket::close_reason reason(static_cast<websocket::close_code>(code));
    reason.reason = words.substr(0, kMaxCloseReason);
    return reason;
}

}  // namespace

// The bucket starts full, so a new device may send 120 messages at once. The server gets a plain
// pointer here, which ended() takes back through sessionEnded.
DeviceSession::DeviceSession(boost::asio::ip::tcp::socket&& socket, Server& server)
    : ws_(std::move(socket)),
      server_(&server),
      tokens_(kMessageBurst),
      tokensAt_(steadyNow()) {
    server_->sessionBegan(this);
}

DeviceSession::~DeviceSession() { ended(); }

// Judges the origin before the handshake but only notes a refusal: accepted() closes with 4003
// afterwards, so the page gets a code and a reason instead of a failed connection. A request
// without an Origin is not checked.
void DeviceSession::run(http::request<http::string_body> request) {
    const std::string origin(request[http::field::origin]);
    if (!origin.empty()) {
        // The server's own pages (the Origin's host and port are the request's
        // Host), and those of the origins it was told to allow.
        bool allowed = ownOrigin(origin, std::string(request[http::field::host]));
        for (const std::string& other : server_->options().allowOrigins) {
            if (sameOrigin(other, origin)) allowed = true;
        }
        if (!allowed) originProblem_ = "Pages from that origin may not use this server.";
    }
    // The WebSocket stream keeps its own timeouts, set below; the TCP stream's timer would
    // otherwise cut in on them.
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = std::chrono::seconds(30);
    timeout.idle_timeout = std::chrono::duration_cast<websocket::stream_base::duration>(
        std::chrono::duration<double>(server_->options().pingSeconds));
    // Beast pings after half the idle timeout without traffic: with pingSeconds at 20, after about
    // 10 quiet seconds. A device silent for the whole time fails the read, which ends the session.
    timeout.keep_alive_pings = true;
    ws_.set_option(timeout);
    // permessage-deflate where the device offers it, with small windows: a
    // connected device then takes about 20 KiB in all, where the largest
    // windows make it 132 KiB (measured with bench/server_rooms); a screen's
    // changes and the protocol's texts are short, and a whole screen repeats
    // itself within a few rows.
    websocket::permessage_deflate deflate;
    deflate.server_enable = true;
    deflate.server_max_window_bits = kDeflateWindowBits;
    deflate.client_max_window_bits = kDeflateWindowBits;
    deflate.memLevel = kDeflateMemoryLevel;
    ws_.set_option(deflate);
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(http::field::server, "kazoot-server"); }));
    // A backstop only: messages are read a piece at a time and closed on at 4096 bytes.
    ws_.read_message_max(16 * kMaxDeviceMessageBytes);
    ws_.async_accept(request, beast::bind_front_handler(&DeviceSession::accepted, shared_from_this()));
}

// Reading starts even when a close was just queued, because it is the read that takes in the
// device's answer to the close and then calls ended().
void DeviceSession::accepted(const boost::system::error_code& error) {
    if (error) return ended();
    if (!originProblem_.empty()) {
        closeWith(4003, originProblem_);
    } else if (server_->stopping()) {
        closeWith(1001, "The server is stopping.");
    }
    readSome();
}

// Asks for up to one byte over the limit, so a message that is too long shows as such. Each path
// through readDone either ends the session or starts one new read, so two reads never overlap.
void DeviceSession::readSome() {
    ws_.async_read_some(buffer_, kMaxDeviceMessageBytes + 1,
                        beast::bind_front_handler(&DeviceSession::readDone, shared_from_this()));
}

void DeviceSession::readDone(const boost::system::error_code& error, std::size_t /*bytes*/) {
    if (error) return ended();
    if (closing_) {
        buffer_.consume(buffer_.size());
        return readSome();  // until the close handshake ends the read
    }
    if (buffer_.size() > kMaxDeviceMessageBytes) {
        buffer_.consume(buffer_.size());
        closeWith(4001, "A message was over 4096 bytes.");
        return readSome();
    }
    // An unfinished message stays in the buffer and the next piece joins it: 3000 bytes and then
    // 2000 more are refused at 5000, before the message ends. The rate is counted here by whole
    // messages, not pieces, and before decoding, so messages over the rate cost no parsing.
    if (ws_.is_message_done()) {
        const bool text = ws_.got_text();
        const std::string message = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        if (!takeToken()) {
            closeWith(4002, "Too many messages: at most 60 a second.");
        } else if (!text) {
            closeWith(4000, "Devices send text messages only.");
        } else {
            handle(message);
        }
    }
    readSome();
}

// A token bucket, refilled by the time since the last call. With 0.4 tokens left, 20 ms add 1.2,
// so the message passes and 0.6 remain; after 5 ms there would be 0.7 and it is refused. The time
// moves on after a refusal too, so no interval is counted twice.
bool DeviceSession::takeToken() {
    const double now = steadyNow();
    tokens_ = std::min(kMessageBurst, tokens_ + (now - tokensAt_) * kMessagesPerSecond);
    tokensAt_ = now;
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
}

void DeviceSession::handle(const std::string& text) {
    const DecodedMessage decoded = decodeDeviceMessage(text);
    if (!decoded.message) return closeWith(4000, "Not a message of this protocol: " + decoded.problem + ".");
    const DeviceMessage& message = *decoded.message;
    const bool entering =
        message.kind == DeviceKind::open || message.kind == DeviceKind::join || message.kind == DeviceKind::watch;
    if (!room_) {
        if (!entering) return closeWith(4000, "The first message must be open, join or watch.");
        if (message.kind == DeviceKind::open) {
            std::string token;
            std::shared_ptr<Room> room = server_->openRoom(token);
            if (!room) return closeWith(1013, "The server cannot open rooms just now; try again later.");
            // Set before the room is called, so that a close or an overflowing queue during
            // admission finds the room to leave or to ask for the whole screen.
            room_ = room;
            room_->admitOwner(*this, token);
            return;
        }
        const bool watching = message.kind == DeviceKind::watch;
        const RoomLookup found = watching ? server_->lookUpWatch(message.watch) : server_->lookUp(message.room);
        if (!found.movedTo.empty()) {
            // Must come before closeWith, after which enqueue drops everything. It is marked to be
            // kept, and the close waits behind it in the queue, so the new address goes out first.
            sendText(std::make_shared<const std::string>("{\"t\":\"moved\",\"url\":" + jsonText(found.movedTo) + "}"),
                     true);
            return closeWith(1000, "The room is on another process of the site.");
        }
        // Asked before the missing room, so that an outage reads as "try again" and not as a room
        // that does not exist.
        if (found.unavailable) return closeWith(1013, "The server cannot reach its rooms just now; try again.");
        const std::shared_ptr<Room>& room = found.room;
        if (!room) return closeWith(4004, "There is no such room.");
        if (watching) {
            room_ = room;
            room_->admitWatcher(*this);
            return;
        }
        // room_ stays empty until the player is admitted, so closing on a refusal does not call
        // leave on a room that never took the device.
        const Admission admission = room->admitPlayer(*this, message.token);
        if (admission.closeCode != 0) return closeWith(admission.closeCode, admission.reason);
        room_ = room;
        return;
    }
    switch (message.kind) {
        case DeviceKind::open:
        case DeviceKind::join:
        case DeviceKind::watch: return closeWith(4000, "This device is in a room already.");
        case DeviceKind::claim: room_->claim(*this, message.seat); break;
        case DeviceKind::release: room_->release(*this); break;
        case DeviceKind::key: room_->key(*this, message.key); break;
        case DeviceKind::full: room_->sendWhole(*this); break;
    }
}

// `keep` marks a message that enqueue must not drop when the device falls behind. The bytes are
// shared, not copied, and the queue entry holds them until written() pops it.
void DeviceSession::sendText(std::shared_ptr<const std::string> message, bool keep) {
    Outgoing outgoing;
    outgoing.data = std::move(message);
    outgoing.keep = keep;
    enqueue(std::move(outgoing));
}

void DeviceSession::sendScreen(std::shared_ptr<const std::string> frame) {
    Outgoing outgoing;
    outgoing.data = std::move(frame);
    outgoing.binary = true;
    enqueue(std::move(outgoing));
}

// The first close wins; later ones do nothing. closing_ is set before leave, so whatever the room
// sends back meanwhile is dropped. The close is pushed straight onto the queue because enqueue
// would refuse it now, and messages already waiting go out ahead of it.
void DeviceSession::closeWith(int code, const std::string& reason) {
    if (closing_ || ended_) return;
    closing_ = true;
    if (room_) {
        room_->leave(*this);  // it plays on without this device
        room_.reset();
    }
    Outgoing outgoing;
    outgoing.close = true;
    outgoing.reason = reasonOf(code, reason);
    queue_.push_back(std::move(outgoing));
    if (!writing_ && !writeScheduled_) {
        writeScheduled_ = true;
        boost::asio::post(ws_.get_executor(), [self = shared_from_this()] {
            self->writeScheduled_ = false;
            self->writeNext();
        });
    }
}

void DeviceSession::enqueue(Outgoing outgoing) {
    if (closing_ || ended_) return;
    queuedBytes_ += outgoing.data->size();
    queue_.push_back(std::move(outgoing));
    // With 60,000 bytes waiting, a message of 8,000 passes the 65,536 limit and starts this.
    // sendWhole comes back into enqueue, and resending_ stops that call from pruning again, even
    // if the screen alone is over the limit.
    if (queuedBytes_ > kMaxQueuedBytes && !resending_) {
        // Fallen behind: what is waiting goes (but the message being written
        // and those a device must not miss), and the whole screen follows.
        std::deque<Outgoing> kept;
        for (std::size_t i = 0; i < queue_.size(); ++i) {
            if ((i == 0 && writing_) || queue_[i].keep) kept.push_back(std::move(queue_[i]));
        }
        queue_.swap(kept);
        queuedBytes_ = 0;
        // The message being written is left out, since writeNext took its bytes off when it began.
        // No close can be queued here, so every entry has data.
        for (std::size_t i = writing_ ? 1 : 0; i < queue_.size(); ++i) queuedBytes_ += queue_[i].data->size();
        resending_ = true;
        if (room_) room_->sendWhole(*this);
        resending_ = false;
    }
    if (!writing_ && !writeScheduled_) {
        // Written from the io_context's own stack, never from a room's.
        writeScheduled_ = true;
        boost::asio::post(ws_.get_executor(), [self = shared_from_this()] {
            self->writeScheduled_ = false;
            self->writeNext();
        });
    }
}

// A WebSocket stream allows one write at a time, which writing_ guards. The entry stays at the
// front until its write is done, and written() then calls here for the next.
void DeviceSession::writeNext() {
    if (writing_ || queue_.empty() || ended_) return;
    writing_ = true;
    Outgoing& front = queue_.front();
    if (front.close) {
        // writing_ stays true until the close is done, so nothing is sent after it. The session
        // itself ends through the pending read.
        ws_.async_close(front.reason, [self = shared_from_this()](const boost::system::error_code&) {
            self->writing_ = false;
            self->queue_.clear();
        });
        return;
    }
    queuedBytes_ -= front.data->size();
    // The text or binary setting stays on the stream from one message to the next, so it is set
    // for each.
    ws_.binary(front.binary);
    ws_.async_write(boost::asio::buffer(*front.data),
                    beast::bind_front_handler(&DeviceSession::written, shared_from_this()));
}

void DeviceSession::written(const boost::system::error_code& error, std::size_t /*bytes*/) {
    writing_ = false;
    if (!queue_.empty()) queue_.pop_front();
    if (error) {
        queue_.clear();
        return;  // the read fails too, and ends the session
    }
    writeNext();
}

// Reached from a failed accept, a failed read and the destructor, but does its work once. The flag
// is set first, so sends or closes the room makes during leave do nothing. After closeWith, room_
// is already empty and leave is not called again.
void DeviceSession::ended() {
    if (ended_) return;
    ended_ = true;
    if (room_) {
        room_->leave(*this);
        room_.reset();
    }
    if (server_) server_->sessionEnded(this);
}

}  // namespace kazoot::server
