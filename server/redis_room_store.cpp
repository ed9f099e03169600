/*
 * Keeps each room in a Redis hash whose `runner` field names the one process that may change it.
 * Saving, recording and removing go through scripts that compare that field with the caller and
 * write in the same step. A process gains a room by create() or claim(), and counts as alive only
 * while its own key exists, so heartbeat() must come more often than the lease runs out. Traffic
 * goes through command(), which connects when needed and drops the connection when no answer
 * comes. Saves that got no answer wait in memory until heartbeat() sends them.
 */
#include "server/redis_room_store.h"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <charconv>
#include <utility>

#include "server/sqlite_room_store.h"  // encodeMembers, decodeMembers

namespace kazoot::server {

namespace {

// How long a store that lost Redis waits before it connects again.
constexpr std::chrono::milliseconds kRetryPause{250};

// A room's keys share the hash tag {CODE}, so one Redis Cluster slot holds
// all of a room and its scripts touch one slot only.
std::string roomKey(const std::string& code) { return "kazoot:{" + code + "}:room"; }
std::string historyKey(const std::string& code) { return "kazoot:{" + code + "}:history"; }
// Maps a watch code to a play code. The key has no {CODE} tag, so on a cluster it may lie in
// another slot than the room; it is therefore set and deleted by separate commands, outside the
// scripts.
std::string watchKey(const std::string& watchCode) { return "kazoot:watch:" + watchCode; }
std::string processKey(const std::string& processId) { return "kazoot:process:" + processId; }

// The store's scripts, each checking that the caller runs the room (ARGV[1])
// before it changes anything.
enum Script { kCreate, kTake, kSave, kRecord, kRemove, kScriptCount };
// The order must match the Script enum, whose values index the digests made from this table. Redis
// lets no other command in while a script runs, so the runner test still holds at the write. 1
// means done, 0 refused, and -1, from Take only, no such room. HGET on a vanished room yields
// false in Lua, which differs from any id, so Save, Record and Remove answer 0 for it too.
const char* const kScripts[kScriptCount] = {
    // Create: a new room, with the caller as its runner.
    "if redis.call('EXISTS', KEYS[1]) == 1 then return 0 end "
    "redis.call('HSET', KEYS[1], 'runner', ARGV[1], 'watch', ARGV[2], 'members', ARGV[3], 'saved', ARGV[4], "
    "'emptySince', ARGV[5]) redis.call('PEXPIRE', KEYS[1], ARGV[6]) return 1",
    // Take: the room passes to the caller if its runner is still the one the
    // caller found dead (ARGV[2], '' for none).
    "if redis.call('EXISTS', KEYS[1]) == 0 then return -1 end "
    "local runner = redis.call('HGET', KEYS[1], 'runner') or '' "
    "if runner ~= ARGV[1] and runner ~= ARGV[2] then return 0 end "
    "redis.call('HSET', KEYS[1], 'runner', ARGV[1]) return 1",
    // Save.
    "if redis.call('HGET', KEYS[1], 'runner') ~= ARGV[1] then return 0 end "
    "redis.call('HSET', KEYS[1], 'watch', ARGV[2], 'members', ARGV[3], 'saved', ARGV[4], 'emptySince', ARGV[5]) "
    "redis.call('PEXPIRE', KEYS[1], ARGV[6]) return 1",
    // Record a finished game.
    "if redis.call('HGET', KEYS[1], 'runner') ~= ARGV[1] then return 0 end "
    "redis.call('RPUSH', KEYS[2], ARGV[2]) redis.call('PEXPIRE', KEYS[2], ARGV[3]) return 1",
    // Remove the room and its history.
    "if redis.call('HGET', KEYS[1], 'runner') ~= ARGV[1] then return 0 end "
    "redis.call('DEL', KEYS[1], KEYS[2]) return 1",
};

// A reply's text, or "" for a reply without one.
std::string textOf(const redisReply* reply) {
    if (reply && (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS)) {
        return std::string(reply->str, reply->len);
    }
    return {};
}

// Frees a reply when it goes out of scope.
struct ReplyGuard {
    redisReply* reply;
    ~ReplyGuard() {
        if (reply) freeReplyObject(reply);
    }
};

// 500 ms becomes 0 seconds and 500000 microseconds.
timeval asTimeval(std::chrono::milliseconds ms) {
    return timeval{static_cast<time_t>(ms.count() / 1000), static_cast<suseconds_t>((ms.count() % 1000) * 1000)};
}

// Text that does not start with a number leaves 0, so a missing field reads as 0 rather than
// failing.
std::int64_t numberOf(const std::string& text) {
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

std::optional<RedisAddress> parseRedisAddress(const std::string& url) {
    const std::string scheme = "redis://";
    if (url.rfind(scheme, 0) != 0) return std::nullopt;
    std::string rest = url.substr(scheme.size());
    if (const std::size_t slash = rest.find('/'); slash != std::string::npos) rest.resize(slash);
    RedisAddress address;
    const std::size_t colon = rest.rfind(':');
    address.host = colon == std::string::npos ? rest : rest.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string port = rest.substr(colon + 1);
        int value = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (error != std::errc{} || end != port.data() + port.size() || value < 1 || value > 65535) return std::nullopt;
        address.port = value;
    }
    if (address.host.empty() || address.host.find_first_of(" \t\r\n") != std::string::npos) return std::nullopt;
    return address;
}

RedisRoomStore::RedisRoomStore(RedisAddress address, std::string processId, std::string processUrl,
                               int leaseMilliseconds, double keepSeconds)
    : address_(std::move(address)),
      processId_(std::move(processId)),
      processUrl_(std::move(processUrl)),
      leaseMilliseconds_(leaseMilliseconds),
      keepSeconds_(keepSeconds) {
    connect();
}

RedisRoomStore::~RedisRoomStore() { disconnect(); }

bool RedisRoomStore::connect() {
    if (context_) return true;
    // During the pause after a failure, calls give up at once instead of each waiting out the 500
    // ms timeout.
    if (std::chrono::steady_clock::now() < retryAt_) return false;
    const timeval timeout = asTimeval(kCommandTimeout);
    redisContext* context = redisConnectWithTimeout(address_.host.c_str(), address_.port, timeout);
    if (!context || context->err || redisSetTimeout(context, timeout) != REDIS_OK) {
        if (context) redisFree(context);
        retryAt_ = std::chrono::steady_clock::now() + kRetryPause;
        return false;
    }
    // Set before the scripts are loaded, because command() would otherwise find no connection and
    // call connect() again. A load that fails closes the connection, so it is not used with only
    // part of the digests.
    context_ = context;
    scriptDigests_.clear();
    for (const char* text : kScripts) {
        ReplyGuard reply{command({"SCRIPT", "LOAD", text})};
        if (!reply.reply || reply.reply->type != REDIS_REPLY_STRING) {
            disconnect();
            return false;
        }
        scriptDigests_.push_back(textOf(reply.reply));
    }
    return true;
}

void RedisRoomStore::disconnect() {
    if (context_) redisFree(context_);
    context_ = nullptr;
    retryAt_ = std::chrono::steady_clock::now() + kRetryPause;
}

// Lengths go along with the pointers, so a saved game may hold spaces or zero bytes. The caller
// must free the reply, here mostly through ReplyGuard. An error sent by Redis is a reply too, not
// nullptr, and shows only in its type.
redisReply* RedisRoomStore::command(const std::vector<std::string>& arguments) {
    if (!context_ && !connect()) return nullptr;
    std::vector<const char*> pointers;
    std::vector<std::size_t> lengths;
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.data());
        lengths.push_back(argument.size());
    }
    ++commands_;
    void* reply = redisCommandArgv(context_, static_cast<int>(arguments.size()), pointers.data(), lengths.data());
    if (!reply) {
        disconnect();  // a timeout or a lost connection leaves the context unusable
        return nullptr;
    }
    return static_cast<redisReply*>(reply);
}

redisReply* RedisRoomStore::script(int which, const std::vector<std::string>& keys,
                                   const std::vector<std::string>& arguments) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Connecting comes first because it fills scriptDigests_, which the next statement
        // indexes; leaving it to command() would be too late.
        if (!context_ && !connect()) return nullptr;
        std::vector<std::string> call{"EVALSHA", scriptDigests_[static_cast<std::size_t>(which)],
                                      std::to_string(keys.size())};
        call.insert(call.end(), keys.begin(), keys.end());
        call.insert(call.end(), arguments.begin(), arguments.end());
        redisReply* reply = command(call);
        // A Redis started again without its scripts: load them and try once more.
        if (reply && reply->type == REDIS_REPLY_ERROR && textOf(reply).rfind("NOSCRIPT", 0) == 0) {
            freeReplyObject(reply);
            disconnect();
            retryAt_ = {};
            continue;
        }
        return reply;
    }
    return nullptr;
}

bool RedisRoomStore::create(const StoredRoom& room) {
    ReplyGuard made{script(kCreate, {roomKey(room.code)},
                           {processId_, room.watchCode, encodeMembers(room.members), room.savedGame,
                            std::to_string(room.emptySince), keepMilliseconds()})};
    // The script answers 0 when the play code is already in use; returning here leaves the watch
    // codes untouched.
    if (!made.reply || made.reply->type != REDIS_REPLY_INTEGER || made.reply->integer != 1) return false;
    ReplyGuard watch{command({"SET", watchKey(room.watchCode), room.code})};
    return watch.reply && watch.reply->type == REDIS_REPLY_STATUS;
}

// Reads the runner, asks whether its process key still exists, then takes the room on condition
// that the runner has not changed. Say the room names A, and B calls: while A's key lives, B gets
// A's URL; once it has expired, B's Take passes A as the expected runner. If C took the room in
// between, the script answers 0 and B starts over, now finding C.
RoomWhereabouts RedisRoomStore::claim(const std::string& code, int tries) {
    ReplyGuard runner{command({"HGET", roomKey(code), "runner"})};
    if (!runner.reply) return RoomWhereabouts{RoomWhereabouts::Place::unavailable, {}, {}};
    const std::string current = textOf(runner.reply);
    // No runner can mean no room, or a room without that field; EXISTS tells them apart, and the
    // second kind may be taken.
    if (runner.reply->type == REDIS_REPLY_NIL) {
        ReplyGuard exists{command({"EXISTS", roomKey(code)})};
        if (!exists.reply) return RoomWhereabouts{RoomWhereabouts::Place::unavailable, {}, {}};
        if (exists.reply->integer == 0) return RoomWhereabouts{RoomWhereabouts::Place::missing, {}, {}};
    }
    // Our own id skips the liveness test, so we keep a room even after our key has lapsed, as long
    // as no other process took it.
    if (!current.empty() && current != processId_) {
        ReplyGuard alive{command({"GET", processKey(current)})};
        if (!alive.reply) return RoomWhereabouts{RoomWhereabouts::Place::unavailable, {}, {}};
        if (alive.reply->type == REDIS_REPLY_STRING)
            return RoomWhereabouts{RoomWhereabouts::Place::elsewhere, textOf(alive.reply), {}};
    }
    // Ours, free, or its runner is gone: take it, unless another process took it first.
    ReplyGuard taken{script(kTake, {roomKey(code)}, {processId_, current})};
    if (!taken.reply || taken.reply->type != REDIS_REPLY_INTEGER)
        return RoomWhereabouts{RoomWhereabouts::Place::unavailable, {}, {}};
    if (taken.reply->integer == -1) return RoomWhereabouts{RoomWhereabouts::Place::missing, {}, {}};
    if (taken.reply->integer == 0) {  // someone else was quicker: ask who
        // Each round uses up one try, so by default the third lost race ends in unavailable.
        return tries > 1 ? claim(code, tries - 1) : RoomWhereabouts{RoomWhereabouts::Place::unavailable, {}, {}};
    }
    return RoomWhereabouts{RoomWhereabouts::Place::here, {}, {}};
}

RoomWhereabouts RedisRoomStore::find(const std::string& code) {
    // Claiming first means the state is read after a former runner lost its right to save, so a
    // late save of its own cannot make it stale.
    RoomWhereabouts where = claim(code);
    if (where.place != RoomWhereabouts::Place::here) return where;
    try {
        where.room = load(code);
    } catch (const std::runtime_error&) {
        return RoomWhereabouts{RoomWhereabouts::Place::unavailable, {}, {}};
    }
    if (!where.room) where.place = RoomWhereabouts::Place::missing;
    return where;
}

std::vector<std::string> RedisRoomStore::tick() {
    // The heartbeat goes first because it is what finds lost rooms, so they are reported in the
    // same tick.
    heartbeat();
    return roomsLost();
}

std::optional<StoredRoom> RedisRoomStore::load(const std::string& code) {
    ReplyGuard reply{command({"HMGET", roomKey(code), "watch", "members", "saved", "emptySince"})};
    if (!reply.reply) throw std::runtime_error("Redis did not answer while loading a room");
    // HMGET answers four elements even for a key that does not exist, so a nil watch field, which
    // both Create and Save write, is what shows that the room is gone.
    if (reply.reply->type != REDIS_REPLY_ARRAY || reply.reply->elements != 4 ||
        reply.reply->element[0]->type == REDIS_REPLY_NIL) {
        return std::nullopt;
    }
    StoredRoom room;
    room.code = code;
    room.watchCode = textOf(reply.reply->element[0]);
    room.members = decodeMembers(textOf(reply.reply->element[1]));
    room.savedGame = textOf(reply.reply->element[2]);
    room.emptySince = numberOf(textOf(reply.reply->element[3]));
    return room;
}

std::optional<std::string> RedisRoomStore::codeOfWatch(const std::string& watchCode) {
    ReplyGuard reply{command({"GET", watchKey(watchCode)})};
    if (!reply.reply) throw std::runtime_error("Redis did not answer while looking up a watch code");
    if (reply.reply->type != REDIS_REPLY_STRING) return std::nullopt;
    const std::string code = textOf(reply.reply);
    // A room that expired leaves its watch code behind: forget that too.
    ReplyGuard exists{command({"EXISTS", roomKey(code)})};
    // Only a definite 0 deletes the entry; if EXISTS gets no answer, the code is returned as
    // found.
    if (exists.reply && exists.reply->type == REDIS_REPLY_INTEGER && exists.reply->integer == 0) {
        ReplyGuard gone{command({"DEL", watchKey(watchCode)})};
        return std::nullopt;
    }
    return code;
}

std::string RedisRoomStore::keepMilliseconds() const {
    // PEXPIRE takes whole milliseconds: the default of 172800 seconds gives "172800000".
    return std::to_string(static_cast<std::int64_t>(keepSeconds_ * 1000));
}

bool RedisRoomStore::keep(const StoredRoom& room) {
    ReplyGuard reply{script(kSave, {roomKey(room.code)},
                            {processId_, room.watchCode, encodeMembers(room.members), room.savedGame,
                             std::to_string(room.emptySince), keepMilliseconds()})};
    if (!reply.reply) return false;
    if (reply.reply->type != REDIS_REPLY_INTEGER) throw std::runtime_error("Redis refused a room's save");
    if (reply.reply->integer != 1) throw RoomTakenOver("another process runs room " + room.code.substr(0, 4) + "...");
    return true;
}

void RedisRoomStore::save(const StoredRoom& room) {
    // The older waiting state goes first: emplace would not replace it, and if keep() throws,
    // heartbeat() must not send it later.
    waiting_.erase(room.code);
    if (!keep(room)) waiting_.emplace(room.code, room);
}

void RedisRoomStore::recordFinished(const std::string& code, const std::string& historyLine) {
    ReplyGuard reply{script(kRecord, {roomKey(code), historyKey(code)}, {processId_, historyLine, keepMilliseconds()})};
    if (!reply.reply) throw std::runtime_error("Redis did not answer: a finished game was not recorded");
    if (reply.reply->type == REDIS_REPLY_INTEGER && reply.reply->integer != 1) {
        throw RoomTakenOver("another process runs the room whose game ended");
    }
}

void RedisRoomStore::remove(const std::string& code) {
    // Otherwise the next heartbeat would try to save a room that is gone and report it as lost.
    waiting_.erase(code);
    // Read now, because the script deletes the hash that holds it. The watch key goes only after
    // the script answers 1, so a process that no longer runs the room leaves it in place.
    ReplyGuard watch{command({"HGET", roomKey(code), "watch"})};
    const std::string watchCode = textOf(watch.reply);
    ReplyGuard reply{script(kRemove, {roomKey(code), historyKey(code)}, {processId_})};
    if (!reply.reply) throw std::runtime_error("Redis did not answer: a closed room was not removed");
    if (reply.reply->type == REDIS_REPLY_INTEGER && reply.reply->integer == 1 && !watchCode.empty()) {
        ReplyGuard gone{command({"DEL", watchKey(watchCode)})};
    }
}

bool RedisRoomStore::heartbeat() {
    // The key's value is the URL that claim() hands to other processes. Setting it again restarts
    // its expiry.
    ReplyGuard reply{command({"SET", processKey(processId_), processUrl_, "PX", std::to_string(leaseMilliseconds_)})};
    if (!reply.reply) return false;
    // Redis answers again: keep what waited for it.
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        try {
            // No answer ends the round with this room and those after it still waiting. A room
            // taken over is noted in lost_ and then erased like a kept one, so it is not sent
            // again.
            if (!keep(it->second)) return false;
        } catch (const RoomTakenOver&) {
            lost_.push_back(it->first);
        }
        it = waiting_.erase(it);
    }
    return true;
}

// The rooms still name this process, but with its key gone claim() treats their runner as dead. If
// Redis is not reached, the lease running out has the same effect later.
void RedisRoomStore::leave() { ReplyGuard reply{command({"DEL", processKey(processId_)})}; }

std::vector<std::string> RedisRoomStore::roomsLost() { return std::exchange(lost_, {}); }

std::vector<std::string> RedisRoomStore::history(const std::string& code) {
    // 0 to -1 is the whole list, and Record appends at its end, hence oldest first. No answer
    // gives an empty result, the same as no history.
    ReplyGuard reply{command({"LRANGE", historyKey(code), "0", "-1"})};
    std::vector<std::string> lines;
    if (reply.reply && reply.reply->type == REDIS_REPLY_ARRAY) {
        for (std::size_t i = 0; i < reply.reply->elements; ++i) lines.push_back(textOf(reply.reply->element[i]));
    }
    return lines;
}

}  // namespace kazoot::server
