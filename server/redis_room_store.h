#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "server/room_store.h"

struct redisContext;
struct redisReply;

namespace kazoot::server {

// Where a Redis server is: redis://HOST:PORT (the port defaults to 6379).
struct RedisAddress {
    std::string host = "127.0.0.1";
    int port = 6379;
};

// Read a redis:// address; nullopt for anything else.
std::optional<RedisAddress> parseRedisAddress(const std::string& url);

// The rooms of a site of several kazoot-server processes, kept in Redis:
// each room's saved game after every move, its codes, its members and
// which process runs it. A process proves it is alive by a key of its own
// with a short expiry, renewed every second (heartbeat); a room's runner is
// the process named in the room, for as long as that process's key lives.
// So one renewal a second keeps all of a process's rooms, and a room whose
// runner has died is free again once that key expires (kLeaseMilliseconds).
// Every change of a room is made by a script that first checks that the
// caller still runs it.
//
// Every call is made from the server's io thread and waits for Redis at most
// kCommandTimeout; a Redis that does not answer marks the store unavailable
// (the server then refuses new rooms and says so) and the next call after a
// short pause connects again. Failures throw std::runtime_error.
class RedisRoomStore : public RoomStore {
public:
    static constexpr int kLeaseMilliseconds = 3000;  // a dead process's rooms are free after this, by default
    static constexpr std::chrono::milliseconds kCommandTimeout{500};

    // `processId` names this process on the site (random, unique); `processUrl`
    // is where its devices reach it (sent to devices that ask another process).
    // `leaseMilliseconds`: how long after its last heartbeat a process's rooms
    // stay its own; `keepSeconds`: how long a room nobody plays is kept (each
    // save starts it again), so a room whose every process is gone is not
    // kept for ever.
    RedisRoomStore(RedisAddress address, std::string processId, std::string processUrl,
                   int leaseMilliseconds = kLeaseMilliseconds, double keepSeconds = 2 * 86400.0);
    ~RedisRoomStore() override;

    // Nothing at start-up: a process takes a room when a device asks for it.
    std::vector<StoredRoom> loadAll() override { return {}; }
    // Keep the room; throws RoomTakenOver (room_store.h) when another process runs it now.
    // While Redis does not answer, the room's latest state waits here and is
    // kept at the first heartbeat that reaches Redis again (a saved game is
    // the whole game, so the latest is all that must wait).
    void save(const StoredRoom& room) override;
    void recordFinished(const std::string& code, const std::string& historyLine) override;
    void remove(const std::string& code) override;

    // A new room: its codes are kept with this process as its runner. False
    // when Redis does not answer (no new rooms then).
    bool create(const StoredRoom& room) override;
    // The room is taken when it is free, ours, or its runner is gone; else
    // the live runner's address.
    RoomWhereabouts find(const std::string& code) override;
    std::optional<std::string> codeOfWatch(const std::string& watchCode) override;
    // The heartbeat, then the saves that waited for Redis; the rooms lost meanwhile.
    std::vector<std::string> tick() override;
    // Let the rooms go at once (a clean stop), so others need not wait.
    void leave() override;
    // Whether the last call reached Redis.
    bool available() const override { return context_ != nullptr; }

    // Take the room with play code `code` if it is free or ours, else say
    // who runs it. `tries`: how often to ask again when another process
    // takes it meanwhile.
    RoomWhereabouts claim(const std::string& code, int tries = 3);
    // The room as last kept (after claim() said here).
    std::optional<StoredRoom> load(const std::string& code);
    // Where this process's devices reach it, once it listens.
    void setProcessUrl(std::string url) { processUrl_ = std::move(url); }
    // Say this process is alive (every second); false when Redis did not answer.
    bool heartbeat();
    // The rooms another process took over while their saves waited for Redis:
    // this process must stop playing them. Each is told once.
    std::vector<std::string> roomsLost();
    // Rooms whose latest state waits for Redis to answer again.
    std::size_t waitingSaves() const { return waiting_.size(); }
    // Commands sent to Redis so far (for the benchmarks).
    std::uint64_t commandsSent() const { return commands_; }
    // The history lines kept for a room, oldest first.
    std::vector<std::string> history(const std::string& code);

private:
    // Send one command of these arguments; nullptr (and the store unavailable)
    // when Redis did not answer.
    redisReply* command(const std::vector<std::string>& arguments);
    // Connect when not connected and the pause after a failure is over.
    bool connect();
    void disconnect();
    std::string keepMilliseconds() const;
    // Keep one room now: true when kept, false when Redis did not answer;
    // throws RoomTakenOver.
    bool keep(const StoredRoom& room);
    // Run one of the store's scripts, loading them first if Redis forgot them.
    redisReply* script(int which, const std::vector<std::string>& keys, const std::vector<std::string>& arguments);

    RedisAddress address_;
    std::string processId_;
    std::string processUrl_;
    int leaseMilliseconds_;
    double keepSeconds_;
    redisContext* context_ = nullptr;
    std::chrono::steady_clock::time_point retryAt_{};
    std::vector<std::string> scriptDigests_;
    std::map<std::string, StoredRoom> waiting_;
    std::vector<std::string> lost_;  // by play code: saves Redis has not taken yet
    std::uint64_t commands_ = 0;
};

}  // namespace kazoot::server
