#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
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

// Thrown by RoomStore::save when another process of the site runs the room
// now: this process must stop playing it at once, so no move is played twice.
struct RoomTakenOver : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where a room that this process does not run is, on a site of several
// processes sharing one store.
struct RoomWhereabouts {
    enum class Place {
        here,        // this process runs it from now on: `room` as last kept
        elsewhere,   // another live process runs it: its devices connect to `url`
        missing,     // no such room
        unavailable  // the store did not answer
    };
    Place place = Place::missing;
    std::string url;
    std::optional<StoredRoom> room;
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

    // What a site of several processes adds; one process alone loads every
    // room at start (loadAll), so it finds no others.

    // Keep a new room as this process's; false when the store cannot take
    // new rooms now (then none is opened).
    virtual bool create(const StoredRoom& room) {
        save(room);
        return true;
    }
    // A room by its play code that this process has not loaded.
    virtual RoomWhereabouts find(const std::string& /*code*/) { return {}; }
    // The play code of a room by its watch code, for a room not loaded here.
    virtual std::optional<std::string> codeOfWatch(const std::string& /*watchCode*/) { return std::nullopt; }
    // Called every second: keep this process's claim on its rooms. Returns
    // the play codes of rooms another process took over meanwhile, which
    // this process must stop playing.
    virtual std::vector<std::string> tick() { return {}; }
    // The server stops: let its rooms go at once, so another process need
    // not wait for them.
    virtual void leave() {}
    // Whether the store takes new rooms now (a line for the log when not).
    virtual bool available() const { return true; }
    // Make the changes `changes` makes through this store as one (a
    // transaction, where the store has them).
    virtual void together(const std::function<void()>& changes) { changes(); }
};

}  // namespace kazoot::server
