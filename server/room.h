#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "players/computer_seat.h"
#include "rules/game_state.h"
#include "save/saved_game.h"
#include "server/room_host.h"
#include "server/room_store.h"

namespace kazoot::server {

// What a room sends to one connected device, and how it closes it: the
// connection's side of a device. Every call returns at once.
class DeviceLink {
public:
    DeviceLink() = default;
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;
    virtual ~DeviceLink() = default;

    // A text message. `keep`: one a device must not miss (welcome, seated,
    // print, ended), kept when a slow reader's queue is dropped.
    virtual void sendText(std::shared_ptr<const std::string> message, bool keep) = 0;
    // A binary screen frame.
    virtual void sendScreen(std::shared_ptr<const std::string> frame) = 0;
    // Close with a code and a reason a person can read, after what is queued.
    virtual void closeWith(int code, const std::string& reason) = 0;
};

// How every room of a server plays.
struct RoomSettings {
    double standInSeconds = 60;                           // the seat to move gone this long: the stand-in plays
    SeatPlayer standInPlayer = SeatPlayer::hardComputer;  // the stand-in's level
    double idleCloseSeconds = 86400;                      // no device this long: the room closes
    bool instantComputer = false;                         // computer players without a person's pace
    bool houseRules = false;                              // the house rule in every room
    std::filesystem::path imageFolder;                    // the game's pictures
    std::string imageFoldersLookedIn;                     // for the report of a missing picture
};

// Why a device was not let in: a close code and its reason; code 0 when it was.
struct Admission {
    int closeCode = 0;
    std::string reason;
};

// One room: its game on a RoomHost, the devices at it, who sits where, whose
// keys count, the stand-in computer player, and its record in the store.
// Everything runs on the server's io thread.
class Room : private RoomEvents {
public:
    // A room as kept (a new one from freshRoom, or one loaded at start).
    // `closed` is told once the room has closed, so its server forgets it.
    Room(boost::asio::io_context& io, Clock& clock, RoomStore& store, const RoomSettings& settings, StoredRoom kept,
         std::function<void(Room&)> closed);
    ~Room() override;

    // New codes and an owner whose token is put in `ownerToken`.
    static StoredRoom freshRoom(std::string& ownerToken);

    // Keep the room and start its game: from the opening screen, or at its
    // saved game's last move.
    void start();

    const std::string& code() const { return kept_.code; }
    const std::string& watchCode() const { return kept_.watchCode; }

    // A device arrives: the owner with the token freshRoom gave, a player
    // with a token of the room (or none, for a new place), or a watcher.
    Admission admitOwner(DeviceLink& link, const std::string& token);
    Admission admitPlayer(DeviceLink& link, const std::string& token);
    void admitWatcher(DeviceLink& link);
    // A device's connection has gone.
    void leave(DeviceLink& link);

    // What a device asks for once in the room.
    void key(DeviceLink& link, HostKey key);
    void claim(DeviceLink& link, int seat);
    void release(DeviceLink& link);
    // The room's state and the whole screen again, for a device that asked or fell behind.
    void sendWhole(DeviceLink& link);

    // Close the room: every device gets `code` and `reason`, the game
    // unwinds; `forget` removes it from the store (the server stopping keeps it).
    void close(int code, const std::string& reason, bool forget);

    // Devices connected now (players, the owner and watchers).
    int deviceCount() const { return static_cast<int>(attached_.size()); }
    // The screen as it was last sent.
    const CellGrid& screen() const { return host_.shown(); }
    // Memory of the room's stack that the game has touched.
    std::size_t stackBytesTouched() const { return host_.stackBytesTouched(); }

    // What the room's recorder tells it of the game (see RoomRecorder).
    void gameBegan(const GameState& state);
    void turnBegan(const GameState& state);
    void rolled();
    void gameEnded();
    // The saved game after a move, or none (nullptr) between games.
    void gameSaved(const SavedGame* game);
    void gameFinished(const std::string& historyLine);

private:
    // One connected device.
    struct Attached {
        DeviceLink* link;
        int member;            // index into kept_.members; -1 for a watcher
        std::uint64_t device;  // its number in the room
        std::uint64_t order;   // when it came, for who takes over the owner's screens
    };

    // RoomEvents
    void screenChanged(const std::string& frame) override;
    void soundEvent(const std::string& message) override;
    void printed(const std::string& bytes) override;
    std::optional<HostKey> nextKey(double nowSeconds) override;
    double dueAt(double nowSeconds) override;
    void keyRefused(std::string_view reason) override;

    // The game on the room's stack.
    void play(Host& host);
    // The game ended by itself (the menu's quit key, or a fault).
    void finished(const ProgramExit& exit);

    Attached* attachedOf(const DeviceLink& link);
    Attached& attach(DeviceLink& link, int member);
    void welcome(DeviceLink& link, const Attached& attached, const std::string& token, const char* role);
    int memberWithDigest(const std::string& digest) const;
    int memberOnSeat(int seat) const;
    int ownerMember() const;
    int linksOf(int member) const;
    // The member whose device presses the keys of the screens that belong
    // to nobody: the owner, or while it is gone the first connected seat.
    int controllerMember() const;
    // The member who plays seat `seat`: its claimant, else the owner.
    int playerOfSeat(int seat) const;
    // Why `member` may not press `key` now; empty when it may.
    std::string refusal(int member, HostKey key) const;
    bool computerSeat(int seat) const;
    std::string seatName(int seat) const;
    // Whether the stand-in plays the seat to move now; makes it when it starts.
    bool standInPlays(double nowSeconds);
    // The steady time the stand-in would take over, or +infinity.
    double standInStartsAt() const;

    std::string roomMessage(const Attached& attached) const;
    void broadcastRoom();
    void sendTo(DeviceLink& link, const std::string& text, bool keep);
    void persist();
    void armIdleClose();

    boost::asio::io_context& io_;
    Clock& clock_;
    RoomStore& store_;
    const RoomSettings& settings_;
    StoredRoom kept_;
    std::function<void(Room&)> closed_;
    RoomHost host_;
    boost::asio::steady_timer idleTimer_;
    std::vector<Attached> attached_;
    std::vector<double> goneSince_;  // [member] steady time its last device left
    std::uint64_t nextDevice_ = 1;
    std::uint64_t nextOrder_ = 1;

    struct QueuedKey {
        HostKey key;
        int member;
    };
    std::deque<QueuedKey> keys_;
    int lastKeyMember_ = -1;  // whose key the game took last (-1: the stand-in's or none)

    // The game as the recorder tells it.
    std::unique_ptr<SavedGame> resumed_;  // the game to go on with at start, until it is
    const GameState* game_ = nullptr;     // the game's state, while it is played
    TurnState turn_;                      // what the stand-in needs of the turn
    std::vector<std::string> seatNames_;
    std::vector<bool> seatComputers_;
    bool inGame_ = false;
    int turnSeat_ = -1;
    std::unique_ptr<ComputerSeat> standIn_;
    int standInSeat_ = -1;
    bool closing_ = false;
    bool storeFailed_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // the idle timer holds it weakly
};

}  // namespace kazoot::server
