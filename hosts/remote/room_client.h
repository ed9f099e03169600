#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/host.h"
#include "hosts/remote/room_link.h"
#include "hosts/remote/room_messages.h"
#include "hosts/remote/seat_tokens.h"

namespace kazoot {

// Something the room sent that the device acts on, in the order it came.
struct RoomEvent {
    enum class Kind {
        tone,     // frequencyHz for seconds, after what sounds
        silence,  // stop all sound
        bell,     // the console bell
        print,    // text: the mail-in form's bytes, for this machine's printer
        refused,  // text: a key or a claim the room did not take, in a person's words
        ended,    // the room's game ended (status, text); the connection goes
        lost,     // text: the room cannot be played from here any more (no such room, refused, closed)
    };
    Kind kind = Kind::bell;
    double frequencyHz = 0.0;
    double seconds = 0.0;
    std::string text;
    int status = 0;
};

// How the connection to the room stands.
enum class RoomConnection { connecting, connected, reconnecting };

// What came from the room since the last look.
struct RoomNews {
    std::optional<CellGrid> screen;            // the room's screen, when it changed
    std::optional<RoomView> room;              // who sits where, when that changed
    std::optional<RoomConnection> connection;  // when that changed
    std::vector<RoomEvent> events;
};

// One device's connection to a room, on a thread of its own (Boost.Beast's
// WebSocket over TCP, or over TLS for an https link, the server's
// certificate checked against the system's authorities and the link's
// host). It joins the room (with the seat token kept for it, if any),
// claims the seat the player asked for, keeps the seat's token in the state
// folder, sends keys and takes in the screen and the sounds.
//
// A connection that drops or a server that goes away is tried again by
// itself, after 0.25 s and then twice as long each time up to 5 s, with the
// last screen kept; a server that never answered, a room that is not there
// and a token or origin the room refuses end it (a `lost` event). A stale
// token kept for the room is forgotten and the room joined again without it;
// a room that is gone (no such room, closed) has its token forgotten too.
//
// The game's side calls every member from one thread; take() is how the
// news reaches it, and wakeFd() turns readable when there is news, so the
// host's sleep can end for it. Keys go out at most 50 a second (a paste
// beyond that is dropped rather than have the room close for a flood), and
// only while joined to play.
class RoomClient {
public:
    RoomClient(RoomLink link, SeatWish wish, SeatTokens tokens);
    ~RoomClient();
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    // Readable while there is news to take.
    int wakeFd() const;
    // Everything that came since the last call; empties wakeFd().
    RoomNews take();
    // Send one key to the room, when joined to play.
    void sendKey(HostKey key);

private:
    class Core;
    std::unique_ptr<Core> core_;
};

}  // namespace kazoot
