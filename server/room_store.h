#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kazoot::server {

// One device's place in a room as kept: its token's digest (never the
// token), its seat (-1 for none) and whether it opened the room.
struct StoredMember {
    std::string digest;
    int seat = -1;
    bool owner = false;

    friend bool operator==(const StoredMember&, const StoredMember&) = default;
};

// All a server needs to bring a room back: its codes, who sits where, and
// the game between two moves in the saved game's own format (empty between
// games).
struct StoredRoom {
    std::string code;       // the play code
    std::string watchCode;  // the watch code
    std::vector<StoredMember> members;
    std::string savedGame;        // encodeSavedGame's text, or empty
    std::int64_t emptySince = 0;  // Unix time the last device left; 0 while one is there

    friend bool operator==(const StoredRoom&, const StoredRoom&) = default;
};

// Where the rooms are kept between two runs of the server. Every call is
// made from the server's io thread and returns once the change is kept (a
// server killed at any moment after it loses nothing). Failures throw
// std::runtime_error with a line for the log.
class RoomStore {
public:
    RoomStore() = default;
    RoomStore(const RoomStore&) = delete;
    RoomStore& operator=(const RoomStore&) = delete;
    virtual ~RoomStore() = default;

    // Every room kept.
    virtual std::vector<StoredRoom> loadAll() = 0;
    // Keep the room as it is now, in place of what was kept of it.
    virtual void save(const StoredRoom& room) = 0;
    // Add a finished game (its history line) to the room's history.
    virtual void recordFinished(const std::string& code, const std::string& historyLine) = 0;
    // The room is closed: forget it and its history.
    virtual void remove(const std::string& code) = 0;
};

}  // namespace kazoot::server
