/*
 * Runs one game room: admits devices, decides whose key reaches the game, and sends out screens,
 * sounds and the room's state. The game runs in play() on host_'s stack and takes its input
 * through nextKey(), while key() only checks and queues; the recorder classes below report turns
 * and saves back to the room. kept_ is the record that persist() writes to the store. A member
 * number indexes both kept_.members and goneSince_, so the two must grow together, and members are
 * not removed. Construction only prepares a saved game; start() must follow to store the room and
 * start the host.
 */
#include "server/room.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "console/console.h"
#include "flow/startup.h"
#include "save/game_recorder.h"
#include "save/store.h"
#include "server/codes.h"
#include "server/messages.h"
#include "server/screen_frames.h"

namespace kazoot::server {

namespace {

// Stands for a moment that does not come: any finite time compares below it, so standInPlays()
// says no and dueAt() passes the infinity on to the host.
constexpr double kForever = std::numeric_limits<double>::infinity();
// Keys a room holds for its game at most; a device pressing faster than the
// game reads them (it reads one while a roll's animation runs) is refused.
constexpr std::size_t kMaxQueuedKeys = 64;

// The game's record in the room: each save and the history go to the room,
// which keeps them in its store.
class RoomGameStore : public GameStore {
public:
    explicit RoomGameStore(Room& room) : room_(room) {}
    // The same game_ is filled at each save, so a field that fill leaves alone keeps its value
    // from the save before.
    void save(const std::function<void(SavedGame&)>& fill) override {
        fill(game_);
        room_.gameSaved(&game_);
    }
    // The null pointer empties the saved text in the room's record, so a room loaded from it later
    // starts at the opening screen.
    void discard() override { room_.gameSaved(nullptr); }
    void record(const std::string& historyLine) override { room_.gameFinished(historyLine); }

private:
    Room& room_;
    SavedGame game_;
};

// The recorder of a room's game, which also tells the room whose turn it is.
class RoomRecorder : public GameRecorder {
public:
    RoomRecorder(Room& room, GameStore& store) : GameRecorder(store, localTimeNow), room_(room) {}
    void gameBegan(const GameState& state) override {
        // The room hears first, so its seats and claims already fit the new game if the base
        // recorder saves during its own call.
        room_.gameBegan(state);
        GameRecorder::gameBegan(state);
    }
    void turnBegan(const GameState& state, const Console& console) override {
        room_.turnBegan(state);
        GameRecorder::turnBegan(state, console);
    }
    void rolled(const GameState& state, const Console& console, RollKind kind) override {
        room_.rolled();
        GameRecorder::rolled(state, console, kind);
    }
    void ended(const GameState& state, GameEnd end) override {
        // The other way round from the calls above: the base finishes its record while the room
        // still counts as in a game.
        GameRecorder::ended(state, end);
        room_.gameEnded();
    }

private:
    Room& room_;
};

std::int64_t unixNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::string boolText(bool value) { return value ? "true" : "false"; }

}  // namespace

// host_ is handed *this before the members declared after it, such as attached_ and keys_, are
// constructed. The game must therefore not run before start().
Room::Room(boost::asio::io_context& io, Clock& clock, RoomStore& store, const RoomSettings& settings, StoredRoom kept,
           std::function<void(Room&)> closed)
    : io_(io),
      clock_(clock),
      store_(store),
      settings_(settings),
      kept_(std::move(kept)),
      closed_(std::move(closed)),
      host_(io, clock, *this),
      idleTimer_(io) {
    // Members loaded from the store count as having left just now. A room loaded at steady time
    // 1000 with standInSeconds at 60 thus gives its players until 1060 to come back.
    goneSince_.assign(kept_.members.size(), clock_.steadySeconds());
    if (!kept_.savedGame.empty()) {
        SavedGameRead read = decodeSavedGame(kept_.savedGame);
        if (read.problem == SavedGameProblem::none) {
            resumed_ = std::make_unique<SavedGame>(std::move(read.game));
        } else {
            std::fprintf(stderr, "kazoot-server: a room's saved game could not be read (%s); it starts afresh\n",
                         read.detail.c_str());
            // Cleared so that the persist() in start() also replaces the unreadable text in the
            // store.
            kept_.savedGame.clear();
        }
    }
    if (resumed_) {
        // Taken from the save ahead of play(), so that claims, refusals and room messages know the
        // seats before the game runs.
        seatNames_ = resumed_->state.playerNames;
        for (int seat = 0; seat < resumed_->state.playerCount(); ++seat) {
            seatComputers_.push_back(resumed_->state.seatPlayer(seat) != SeatPlayer::person);
        }
    }
}

// Dropping alive_ expires the weak pointers held by handlers still queued on io_, which then
// return before touching the destroyed room. closing_ makes persist() and finished() return early
// if they are reached meanwhile.
Room::~Room() {
    closing_ = true;
    alive_.reset();
    idleTimer_.cancel();
}

StoredRoom Room::freshRoom(std::string& ownerToken) {
    StoredRoom room;
    room.code = newCode();
    room.watchCode = newCode();
    ownerToken = newCode();
    // Only the token's digest is kept; the token itself leaves through ownerToken and cannot be
    // read back from the record. Seat -1 means no seat.
    room.members.push_back(StoredMember{tokenDigest(ownerToken), -1, true});
    return room;
}

void Room::start() {
    // Zero marks a room that had devices when last kept, so its empty time begins now. A room that
    // was already empty keeps its older time, and a restart does not lengthen its life.
    if (kept_.emptySince == 0) kept_.emptySince = unixNow();
    persist();
    armIdleClose();
    host_.start([this](Host& host) { play(host); }, [this](const ProgramExit& exit) { finished(exit); });
}

// Both GameState objects here are locals of this call, and game_ only points at the one being
// played; finished() clears the pointer.
void Room::play(Host& host) {
    Console console(host);
    console.setImageFolder(settings_.imageFolder, settings_.imageFoldersLookedIn);
    RoomGameStore gameStore(*this);
    RoomRecorder recorder(*this, gameStore);
    if (resumed_) {
        GameState state = resumed_->state;
        // The pace comes from the server's settings even for a resumed game, whereas houseRules
        // stays as it was saved.
        state.instantComputer = settings_.instantComputer;
        recorder.resume(*resumed_);
        // Sets what gameBegan() and turnBegan() set for a new game, so that keys are judged by the
        // seat to move from the first one on.
        game_ = &state;
        inGame_ = true;
        turnSeat_ = state.currentPlayer;
        turn_.rolledThisTurn = resumed_->rolledThisTurn;
        // Only ownership moves, not the object, so references into it stay good during the call
        // while resumed_ already reads as empty.
        const std::unique_ptr<SavedGame> resumed = std::move(resumed_);
        resumeSavedGame(console, state, resumed->screen, resumed->rolledThisTurn, resumed->randomState, recorder);
    }
    GameState state;
    state.houseRules = settings_.houseRules;
    state.instantComputer = settings_.instantComputer;
    startUp(console, state, recorder);
}

void Room::finished(const ProgramExit& exit) {
    game_ = nullptr;
    // When close() is what stopped the game, the devices have already been given their reason.
    if (closing_) return;
    const std::string ended =
        "{\"t\":\"ended\",\"status\":" + std::to_string(exit.status) + ",\"message\":" + jsonText(exit.message) + "}";
    // Sent before close() because closeWith() closes after what is queued, so the devices get the
    // exit message first.
    for (const Attached& attached : attached_) sendTo(*attached.link, ended, true);
    if (exit.status != 0) std::fprintf(stderr, "kazoot-server: %s\n", exit.message.c_str());
    close(4007, "The room's game has ended.", true);
}

// Ends the room in a fixed order: mark it closing, close the devices, stop the game, drop the
// record if asked, then tell the server. A repeated call with no devices left and the game stopped
// returns at once.
void Room::close(int code, const std::string& reason, bool forget) {
    if (closing_ && attached_.empty() && !host_.running()) return;
    closing_ = true;
    idleTimer_.cancel();
    std::vector<Attached> leaving;
    // The list is emptied before any link is closed, so a leave() that comes during the loop finds
    // no entry and cannot change the vector being walked.
    leaving.swap(attached_);
    for (const Attached& attached : leaving) attached.link->closeWith(code, reason);
    host_.stop();
    if (forget) {
        try {
            // A failure here is only reported, so that the server is still told below that the
            // room has closed.
            store_.remove(kept_.code);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "kazoot-server: %s\n", error.what());
        }
    }
    if (closed_) {
        // Moved to a local first, since the callback may destroy this room and closed_ with it. It
        // can run once only, and nothing after it may touch a member.
        auto closed = std::move(closed_);
        closed_ = nullptr;
        closed(*this);
    }
}

// --- devices -------------------------------------------------------------------------------

Room::Attached* Room::attachedOf(const DeviceLink& link) {
    // The pointer returned leads into attached_, so it is good only until a device is attached or
    // leaves.
    for (Attached& attached : attached_) {
        if (attached.link == &link) return &attached;
    }
    return nullptr;
}

Room::Attached& Room::attach(DeviceLink& link, int member) {
    const bool wasEmpty = attached_.empty();
    attached_.push_back(Attached{&link, member, nextDevice_++, nextOrder_++});
    if (member >= 0 && standInSeat_ >= 0 && playerOfSeat(standInSeat_) == member) {
        standIn_.reset();  // the seat's device is back: it plays its own turn again
        standInSeat_ = -1;
    }
    // Watchers count here as well: one watcher alone is enough to stop the idle close.
    if (wasEmpty) {
        kept_.emptySince = 0;
        idleTimer_.cancel();
        persist();
    }
    return attached_.back();
}

void Room::welcome(DeviceLink& link, const Attached& attached, const std::string& token, const char* role) {
    const bool watcher = attached.member < 0;
    // A watcher gets an empty room code, so it learns only the watch code. The message is marked
    // to be kept because it can carry a new token, of which the room stores just the digest.
    sendTo(link,
           "{\"t\":\"welcome\",\"room\":" + jsonText(watcher ? std::string{} : kept_.code) +
               ",\"watch\":" + jsonText(kept_.watchCode) + ",\"token\":" + jsonText(token) + ",\"role\":\"" + role +
               "\",\"device\":" + std::to_string(attached.device) + "}",
           true);
    broadcastRoom();
    // The newcomer has seen none of the earlier frames, so it gets the picture as it stands.
    link.sendScreen(std::make_shared<const std::string>(wholeScreenFrame(host_.shown())));
}

Admission Room::admitOwner(DeviceLink& link, const std::string& token) {
    const int member = memberWithDigest(tokenDigest(token));
    // A player's token gets the same answer as an unknown one, and no member is added.
    if (member < 0 || !kept_.members[static_cast<std::size_t>(member)].owner) {
        return {4005, "That token is not one of this room's."};
    }
    const Attached& attached = attach(link, member);
    welcome(link, attached, token, "owner");
    return {};
}

// An empty token makes a new member without a seat; a known one leads back to its member and
// whatever seat that holds. The owner may come in this way too and is still welcomed as owner.
Admission Room::admitPlayer(DeviceLink& link, const std::string& token) {
    if (closing_) return {4004, "There is no such room."};
    std::string kept = token;
    int member = -1;
    if (token.empty()) {
        kept = newCode();
        kept_.members.push_back(StoredMember{tokenDigest(kept), -1, false});
        // Keeps goneSince_ in step with kept_.members, which leave() and standInStartsAt() rely on
        // when they index it by member.
        goneSince_.push_back(clock_.steadySeconds());
        member = static_cast<int>(kept_.members.size()) - 1;
        persist();
    } else {
        member = memberWithDigest(tokenDigest(token));
        if (member < 0) return {4005, "That token is not one of this room's."};
    }
    const Attached& attached = attach(link, member);
    welcome(link, attached, kept, kept_.members[static_cast<std::size_t>(member)].owner ? "owner" : "player");
    // A device's arrival can change what dueAt() answers, for instance when an absent player is
    // back.
    host_.rethink();
    return {};
}

void Room::admitWatcher(DeviceLink& link) {
    const Attached& attached = attach(link, -1);
    welcome(link, attached, {}, "watcher");
}

void Room::leave(DeviceLink& link) {
    const auto found = std::find_if(attached_.begin(), attached_.end(),
                                    [&](const Attached& attached) { return attached.link == &link; });
    // Not an error: close() has already emptied the list for the devices it closed.
    if (found == attached_.end()) return;
    const int member = found->member;
    attached_.erase(found);
    if (member >= 0 && linksOf(member) == 0) goneSince_[static_cast<std::size_t>(member)] = clock_.steadySeconds();
    if (attached_.empty()) {
        kept_.emptySince = unixNow();
        persist();
        armIdleClose();
    }
    if (closing_) return;
    broadcastRoom();
    host_.rethink();  // the stand-in may have a time to take over now
}

void Room::key(DeviceLink& link, HostKey key) {
    const Attached* attached = attachedOf(link);
    if (attached == nullptr) return;
    if (attached->member < 0) {
        link.closeWith(4006, "A watcher cannot press keys.");
        return;
    }
    // Checked here so that the device hears at once why its key does not count; nextKey() checks
    // again when the game takes the key.
    std::string why = refusal(attached->member, key);
    // With 64 keys waiting, the 65th is refused.
    if (why.empty() && keys_.size() >= kMaxQueuedKeys) why = "Too many keys at once.";
    if (!why.empty()) {
        sendTo(link, "{\"t\":\"refused\",\"why\":" + jsonText(why) + "}", false);
        return;
    }
    keys_.push_back(QueuedKey{key, attached->member});
    host_.keyArrived();
}

// Gives the caller's member a free seat, or its own again. A member has one seat field, so taking
// another seat gives up the former one.
void Room::claim(DeviceLink& link, int seat) {
    const Attached* attached = attachedOf(link);
    if (attached == nullptr) return;
    std::string why;
    if (attached->member < 0) {
        why = "A watcher cannot take a seat.";
    } else if (seat < 0 || seat >= static_cast<int>(seatNames_.size())) {
        why = "There is no such seat.";
    } else if (computerSeat(seat)) {
        why = seatName(seat) + " is a computer player.";
    } else if (const int holder = memberOnSeat(seat); holder >= 0 && holder != attached->member) {
        why = seatName(seat) + "'s seat is taken.";
    }
    if (!why.empty()) {
        sendTo(link, "{\"t\":\"refused\",\"why\":" + jsonText(why) + "}", false);
        return;
    }
    // A new token for the new seat, so that the old one no longer gives it.
    const std::string token = newCode();
    StoredMember& member = kept_.members[static_cast<std::size_t>(attached->member)];
    member.digest = tokenDigest(token);
    member.seat = seat;
    persist();
    // Kept for a slow reader: the digest of the old token has been replaced, so a device that
    // missed this could not come back to its seat.
    sendTo(link, "{\"t\":\"seated\",\"seat\":" + std::to_string(seat) + ",\"token\":" + jsonText(token) + "}", true);
    broadcastRoom();
}

void Room::release(DeviceLink& link) {
    const Attached* attached = attachedOf(link);
    if (attached == nullptr || attached->member < 0) return;
    kept_.members[static_cast<std::size_t>(attached->member)].seat = -1;
    persist();
    broadcastRoom();
    host_.rethink();
}

void Room::sendWhole(DeviceLink& link) {
    const Attached* attached = attachedOf(link);
    if (attached == nullptr) return;
    sendTo(link, roomMessage(*attached), false);
    link.sendScreen(std::make_shared<const std::string>(wholeScreenFrame(host_.shown())));
}

// --- who presses keys ------------------------------------------------------------------------

int Room::memberWithDigest(const std::string& digest) const {
    int found = -1;
    // Every member is compared, each in constant time, so the time says nothing of the token.
    for (std::size_t i = 0; i < kept_.members.size(); ++i) {
        if (sameDigest(kept_.members[i].digest, digest)) found = static_cast<int>(i);
    }
    return found;
}

int Room::memberOnSeat(int seat) const {
    // Members without a seat hold -1, so a negative argument would match one of them; callers pass
    // real seats only.
    for (std::size_t i = 0; i < kept_.members.size(); ++i) {
        if (kept_.members[i].seat == seat) return static_cast<int>(i);
    }
    return -1;
}

int Room::ownerMember() const {
    for (std::size_t i = 0; i < kept_.members.size(); ++i) {
        if (kept_.members[i].owner) return static_cast<int>(i);
    }
    return -1;
}

int Room::linksOf(int member) const {
    return static_cast<int>(std::count_if(attached_.begin(), attached_.end(),
                                          [member](const Attached& attached) { return attached.member == member; }));
}

// A connected owner comes first, then the seated member whose device came earliest. If the owner
// is away and seat 2's device has order 5 and seat 0's has order 9, seat 2 controls. Players
// without a seat are passed over. With nobody suitable the absent owner is returned, so the result
// need not be connected.
int Room::controllerMember() const {
    const int owner = ownerMember();
    if (linksOf(owner) > 0) return owner;
    const Attached* first = nullptr;
    for (const Attached& attached : attached_) {
        if (attached.member < 0 || kept_.members[static_cast<std::size_t>(attached.member)].seat < 0) continue;
        if (first == nullptr || attached.order < first->order) first = &attached;
    }
    return first ? first->member : owner;
}

int Room::playerOfSeat(int seat) const {
    const int holder = memberOnSeat(seat);
    return holder >= 0 ? holder : ownerMember();
}

bool Room::computerSeat(int seat) const {
    return seat >= 0 && seat < static_cast<int>(seatComputers_.size()) &&
           seatComputers_[static_cast<std::size_t>(seat)];
}

std::string Room::seatName(int seat) const {
    if (seat < 0 || seat >= static_cast<int>(seatNames_.size())) return {};
    return seatNames_[static_cast<std::size_t>(seat)];
}

// Judges by the state at the moment of the call, so a key accepted by key() can fail when
// nextKey() asks again. Outside a turn the controller presses; in a computer's turn the controller
// has two keys; in a person's turn only that seat's player counts, not the controller.
std::string Room::refusal(int member, HostKey key) const {
    const int controller = controllerMember();
    if (!inGame_ || turnSeat_ < 0) {
        if (member == controller) return {};
        const int seat = kept_.members[static_cast<std::size_t>(controller)].seat;
        if (kept_.members[static_cast<std::size_t>(controller)].owner || seat < 0) {
            return "The device that opened the room presses the keys here.";
        }
        return seatName(seat) + " presses the keys here.";
    }
    if (computerSeat(turnSeat_)) {
        // Exactly a lower-case q or c, and not an extended key, gets through while a computer
        // moves.
        const bool quitKey = !key.extended && (key.code == 'q' || key.code == 'c');
        if (member == controller && quitKey) return {};
        return seatName(turnSeat_) + " is playing its turn.";
    }
    if (member == playerOfSeat(turnSeat_)) return {};
    return "It is " + seatName(turnSeat_) + "'s turn.";
}

// The wait runs from when the seat's player lost its last device: gone at 500 with a wait of 60
// gives 560. For an unclaimed seat the owner's absence is what counts. No game, a computer's seat
// or a connected player gives infinity.
double Room::standInStartsAt() const {
    if (!inGame_ || turnSeat_ < 0 || computerSeat(turnSeat_) || game_ == nullptr) return kForever;
    const int player = playerOfSeat(turnSeat_);
    if (player < 0 || linksOf(player) > 0) return kForever;
    // Nobody at all in the room: nobody waits for the turn, so the game waits too.
    if (std::none_of(attached_.begin(), attached_.end(), [](const Attached& a) { return a.member >= 0; })) {
        return kForever;
    }
    return goneSince_[static_cast<std::size_t>(player)] + settings_.standInSeconds;
}

bool Room::standInPlays(double nowSeconds) {
    const double startsAt = standInStartsAt();
    if (nowSeconds < startsAt) {
        if (standIn_) {
            standIn_.reset();
            standInSeat_ = -1;
            broadcastRoom();
        }
        return false;
    }
    if (!standIn_ || standInSeat_ != turnSeat_) {
        const double pace = settings_.instantComputer ? kInstantKeySeconds : kComputerKeySeconds;
        standIn_ = std::make_unique<ComputerSeat>(*game_, turn_,
                                                  strategyFor(settings_.standInPlayer, game_->houseRules), pace);
        standIn_->beginTurn();
        standInSeat_ = turnSeat_;
        broadcastRoom();
    }
    return true;
}

std::optional<HostKey> Room::nextKey(double nowSeconds) {
    while (!keys_.empty()) {
        const QueuedKey queued = keys_.front();
        keys_.pop_front();
        // The key counts only if its device may still press it (the turn may have passed since).
        if (refusal(queued.member, queued.key).empty()) {
            lastKeyMember_ = queued.member;
            return queued.key;
        }
    }
    if (!standInPlays(nowSeconds)) return std::nullopt;
    lastKeyMember_ = -1;
    return standIn_->strike(nowSeconds);
}

void Room::keyRefused(std::string_view reason) {
    if (lastKeyMember_ < 0) return;
    const std::string message = "{\"t\":\"refused\",\"why\":" + jsonText(reason) + "}";
    // The queue remembers the member and not the device, so each device of that member gets the
    // message.
    for (const Attached& attached : attached_) {
        if (attached.member == lastKeyMember_) sendTo(*attached.link, message, false);
    }
}

double Room::dueAt(double nowSeconds) {
    const double startsAt = standInStartsAt();
    if (nowSeconds < startsAt) return startsAt;
    if (!standIn_ || standInSeat_ != turnSeat_) return nowSeconds;  // it takes over at the next look
    return standIn_->nextStrikeAt();
}

// --- the game as the recorder tells it ---------------------------------------------------------

void Room::gameBegan(const GameState& state) {
    game_ = &state;
    inGame_ = true;
    // No seat is to move until turnBegan(), so the controller answers whatever comes between.
    turnSeat_ = -1;
    seatNames_ = state.playerNames;
    seatComputers_.clear();
    for (int seat = 0; seat < state.playerCount(); ++seat) {
        seatComputers_.push_back(state.seatPlayer(seat) != SeatPlayer::person);
    }
    // Claims of seats this game does not have, or that the computer plays, go back.
    for (StoredMember& member : kept_.members) {
        // In a game of three, a claim on seat 3 fails 3 < 3 and becomes -1, while seats 0 to 2
        // stay unless a computer has them. Members already at -1 are unaffected.
        if (member.seat >= state.playerCount() || computerSeat(member.seat)) member.seat = -1;
    }
    broadcastRoom();
}

void Room::turnBegan(const GameState& state) {
    game_ = &state;
    turnSeat_ = state.currentPlayer;
    turn_.rolledThisTurn = false;
    standIn_.reset();
    standInSeat_ = -1;
    broadcastRoom();
}

void Room::rolled() { turn_.rolledThisTurn = true; }

void Room::gameEnded() {
    inGame_ = false;
    turnSeat_ = -1;
    standIn_.reset();
    standInSeat_ = -1;
    broadcastRoom();
}

void Room::gameSaved(const SavedGame* game) {
    // The game is encoded at once, so the caller's object need not outlive the call.
    kept_.savedGame = game ? encodeSavedGame(*game) : std::string{};
    persist();
}

void Room::gameFinished(const std::string& historyLine) {
    try {
        // Failing to write the history is reported and goes no further, so the exception does not
        // reach the game.
        store_.recordFinished(kept_.code, historyLine);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kazoot-server: %s\n", error.what());
    }
}

// --- what goes to the devices ---------------------------------------------------------------------

void Room::screenChanged(const std::string& frame) {
    if (attached_.empty()) return;
    // One string is shared by all the links instead of a copy for each.
    const auto shared = std::make_shared<const std::string>(frame);
    for (const Attached& attached : attached_) attached.link->sendScreen(shared);
}

void Room::soundEvent(const std::string& message) {
    if (attached_.empty()) return;
    const auto shared = std::make_shared<const std::string>(message);
    for (const Attached& attached : attached_) attached.link->sendText(shared, false);
}

void Room::printed(const std::string& bytes) {
    const int controller = controllerMember();
    for (const Attached& attached : attached_) {
        // The first device found of the controlling member gets the text and the loop ends, so a
        // member with two devices receives it once.
        if (attached.member == controller) {
            sendTo(*attached.link, "{\"t\":\"print\",\"text\":" + jsonBytes(bytes) + "}", true);
            return;
        }
    }
}

// Built for one device at a time, since "you" and "owner" depend on who reads it; the rest is the
// same for all. Seat -1 stands for none.
std::string Room::roomMessage(const Attached& attached) const {
    std::string seats = "[";
    for (int seat = 0; seat < static_cast<int>(seatNames_.size()); ++seat) {
        const int holder = memberOnSeat(seat);
        if (seat > 0) seats += ',';
        seats += "{\"name\":" + jsonText(seatName(seat)) + ",\"taken\":" + boolText(holder >= 0) +
                 ",\"connected\":" + boolText(holder >= 0 && linksOf(holder) > 0) +
                 ",\"computer\":" + boolText(computerSeat(seat)) +
                 ",\"standIn\":" + boolText(standIn_ != nullptr && standInSeat_ == seat) + "}";
    }
    seats += ']';
    const int controller = controllerMember();
    const bool ownerControls = controller < 0 || kept_.members[static_cast<std::size_t>(controller)].owner;
    const int you = attached.member >= 0 ? kept_.members[static_cast<std::size_t>(attached.member)].seat : -1;
    const bool owner = attached.member >= 0 && kept_.members[static_cast<std::size_t>(attached.member)].owner;
    const int watchers = static_cast<int>(
        std::count_if(attached_.begin(), attached_.end(), [](const Attached& a) { return a.member < 0; }));
    char settings[32];
    // %g writes 60 as 60 where std::to_string would write 60.000000, and its short output fits the
    // buffer.
    std::snprintf(settings, sizeof settings, "%g", settings_.standInSeconds);
    return "{\"t\":\"room\",\"seats\":" + seats + ",\"turn\":" + std::to_string(inGame_ ? turnSeat_ : -1) +
           ",\"controller\":" +
           std::to_string(ownerControls ? -1 : kept_.members[static_cast<std::size_t>(controller)].seat) +
           ",\"you\":" + std::to_string(you) + ",\"owner\":" + boolText(owner) +
           ",\"devices\":" + std::to_string(static_cast<int>(attached_.size()) - watchers) +
           ",\"watchers\":" + std::to_string(watchers) + ",\"standInSeconds\":" + settings + "}";
}

void Room::broadcastRoom() {
    // Not kept for a slow reader, since each message carries the whole state and a later one makes
    // up for it.
    for (const Attached& attached : attached_) sendTo(*attached.link, roomMessage(attached), false);
}

void Room::sendTo(DeviceLink& link, const std::string& text, bool keep) {
    link.sendText(std::make_shared<const std::string>(text), keep);
}

void Room::persist() {
    // Once closing has begun the record is left alone, so a removed room is not written again.
    if (closing_) return;
    try {
        store_.save(kept_);
        if (storeFailed_) std::fprintf(stderr, "kazoot-server: the room database works again\n");
        storeFailed_ = false;
    } catch (const RoomTakenOver&) {
        // Another process of the site runs the room now, from its last kept
        // move: stop here at once (after the room's own call), so no move is
        // played twice, and send the devices to it.
        closing_ = true;
        boost::asio::post(io_, [this, alive = std::weak_ptr<int>(alive_)] {
            if (alive.expired()) return;
            // Was set to stop further saves until this handler runs. It goes back to false so that
            // close() does not take this for a repeated call and return before telling the server.
            // The record is not removed, as the other process uses it.
            closing_ = false;
            close(1013, "The room moved to another process of the site; connect again.", false);
        });
    } catch (const std::exception& error) {
        // Said once until it works again; the game plays on from memory meanwhile.
        if (!storeFailed_) std::fprintf(stderr, "kazoot-server: %s\n", error.what());
        storeFailed_ = true;
    }
}

void Room::armIdleClose() {
    if (!attached_.empty() || closing_) return;
    // Counts from the stored wall-clock time, so time spent empty before a restart is included.
    // With 86400 allowed and 80000 gone, 6400 seconds remain; a room past its limit gets 0 and
    // closes as soon as the timer fires.
    const double left = std::max(0.0, settings_.idleCloseSeconds - static_cast<double>(unixNow() - kept_.emptySince));
    // Setting a new expiry cancels any wait still pending, whose handler then returns on its
    // error.
    idleTimer_.expires_after(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(left)));
    idleTimer_.async_wait([this, alive = std::weak_ptr<int>(alive_)](const boost::system::error_code& error) {
        // The state is tested again because cancel() cannot recall a handler that is already
        // queued; a device may have come in between.
        if (error || alive.expired() || closing_ || !attached_.empty()) return;
        close(4007, "The room was closed: nobody was in it for a long time.", true);
    });
}

}  // namespace kazoot::server
