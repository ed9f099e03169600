#pragma once

#include <functional>
#include <string>

#include "console/host.h"
#include "hosts/remote/room_client.h"

namespace kazoot {

// Play a seat of a room on `host`: the room's screen shown as it comes, the
// keys struck sent to it, its tones and bell sounded on the host's tone
// output (the host's own bell where that has none), its printed form handed
// to the host's printer. Until the first screen comes the host shows a line
// saying where it is joining; while the connection is tried again the last
// screen stays up. The host's idle ends for the room's news
// (Host::wakeOnReadable), or on a host that cannot, every 50 ms.
//
// Never returns: ends by ProgramExit, status 0 when the room's game was quit
// from its menu, 1 when the room could not be played from here (the reason
// in words), or the host's own when the player stopped (Ctrl+C).
//
// `showLine`, when given, is handed one line of words whenever it changes:
// whose turn it is and who sits where, by name, or that the connection is
// being tried again, or the room's last refusal of a key, for a display with
// room beside the game's screen.
using ShowLine = std::function<void(const std::string&)>;
[[noreturn]] void playInRoom(Host& host, RoomClient& client, const std::string& where, const ShowLine& showLine = {});

// The line playInRoom shows: the refusal when there is one, else what the
// connection or the room's seats say.
std::string roomLine(const std::optional<RoomView>& view, RoomConnection connection, const std::string& refusal,
                     const std::string& where);

// The screen shown before the room's first one: black, and one line in
// the middle saying `where` the game is joining.
CellGrid joiningScreen(const std::string& where);

}  // namespace kazoot
