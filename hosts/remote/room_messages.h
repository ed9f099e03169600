#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"

namespace kazoot {

// One seat of a room as the server lists it.
struct SeatView {
    std::string name;
    bool taken = false;      // a device has claimed it
    bool connected = false;  // and that device is there now
    bool computer = false;   // a computer player sits in it
    bool standIn = false;    // the room's computer plays it while its device is gone
};

// Who sits where, as the last room message said.
struct RoomView {
    std::vector<SeatView> seats;
    int turn = -1;        // the seat to move, -1 off the play field
    int controller = -1;  // the seat whose device presses the keys of the screens between games, -1 the owner
    int you = -1;         // this device's seat, -1 for none
    bool owner = false;   // this device opened the room
    int devices = 0;
    int watchers = 0;
    int standInSeconds = 0;
};

// A text message from the room's server.
struct ServerMessage {
    enum class Kind { welcome, room, seated, tone, silence, bell, print, refused, ended, moved, other };
    Kind kind = Kind::other;
    // welcome: the room's codes, this device's token and role ("owner",
    // "player" or "watcher"); seated: the new token.
    std::string room, watch, token, role;
    RoomView view;             // room
    int seat = -1;             // seated
    double frequencyHz = 0.0;  // tone
    double seconds = 0.0;      // tone
    std::string text;          // print: the form's bytes (code page 437); refused, ended: the words
    int status = 0;            // ended
};

// Read one text message: a JSON object with its kind in "t". A kind this
// client does not know is `other`, to be passed over; anything that is not
// such an object, is nested more than a few levels deep or has a field of
// the wrong type gives nothing.
std::optional<ServerMessage> parseServerMessage(std::string_view text);

// The messages a device sends: the first one (join with the seat token, or
// watch), a claim, a key.
std::string joinMessage(const std::string& room, const std::optional<std::string>& token);
std::string watchMessage(const std::string& watch);
std::string claimMessage(int seat);
std::string keyMessage(HostKey key);

// What seat the player asked for on the command line.
struct SeatWish {
    std::string name;    // --seat NAME: that name's seat, as soon as the game has it; else the last free one
    bool watch = false;  // --watch: none
};

// The seat to claim now, if any: none while this device has one or only
// watches; with a name, the free seat of that name (letters compared
// without case) once there is one; without, the last free seat once the
// game is on the play field (the one who opened the room, and plays its
// free seats, has most often typed their own name first). A seat is free when no device has claimed it
// and no computer player sits in it.
std::optional<int> seatToClaim(const RoomView& view, const SeatWish& wish);

// One line on who is in the room and whose turn it is, by name, as wide as
// `columns` at most: "Bob to move - Ann (you), Bob (away), Cy (computer)".
std::string roomStatusLine(const RoomView& view, std::size_t columns);

}  // namespace kazoot
