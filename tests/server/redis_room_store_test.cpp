// The rooms of a site in Redis: which process runs a room, a dead runner's
// rooms passing on, a stale runner refused, saves that wait out a Redis that
// is gone, and a Redis that does not answer. Each test starts its own
// redis-server on a free port, in a folder of its own, and stops it by PID.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "server/redis_room_store.h"
#include "tests/server/redis_harness.h"

namespace kazoot::server {
namespace {

using test::RedisServer;
using namespace std::chrono_literals;

StoredRoom roomOf(const std::string& code, const std::string& saved) {
    StoredRoom room;
    room.code = code;
    room.watchCode = "w" + code;
    room.members = {StoredMember{"digest-a", -1, true}, StoredMember{"digest-b", 1, false}};
    room.savedGame = saved;
    return room;
}

constexpr int kShortLease = 300;  // ms: a dead process's rooms pass on quickly in these tests

TEST(RedisRoomStore, ReadsOnlyRedisAddresses) {
    struct Case {
        const char* url;
        bool valid;
        const char* host;
        int port;
    };
    for (const Case& c :
         {Case{"redis://127.0.0.1:6380", true, "127.0.0.1", 6380},
          Case{"redis://cache.local", true, "cache.local", 6379}, Case{"redis://h:6379/0", true, "h", 6379},
          Case{"http://h:6379", false, "", 0}, Case{"redis://h:0", false, "", 0}, Case{"redis://h:99999", false, "", 0},
          Case{"redis://:6379", false, "", 0}, Case{"redis://h:63x", false, "", 0}}) {
        const auto address = parseRedisAddress(c.url);
        ASSERT_EQ(address.has_value(), c.valid) << c.url;
        if (!c.valid) continue;
        EXPECT_EQ(address->host, c.host) << c.url;
        EXPECT_EQ(address->port, c.port) << c.url;
    }
}

TEST(RedisRoomStore, ARoomIsRunByOneProcessAndPassesOnWhenItsRunnerDies) {
    RedisServer redis;
    auto first = std::make_unique<RedisRoomStore>(redis.address(), "p1", "/p/1/ws", kShortLease);
    RedisRoomStore second(redis.address(), "p2", "/p/2/ws", kShortLease);
    ASSERT_TRUE(first->heartbeat());
    ASSERT_TRUE(second.heartbeat());
    ASSERT_TRUE(first->create(roomOf("room1", "")));
    EXPECT_FALSE(second.create(roomOf("room1", ""))) << "a room is made once";

    first->save(roomOf("room1", "move 1"));
    RoomWhereabouts where = second.find("room1");
    EXPECT_EQ(where.place, RoomWhereabouts::Place::elsewhere);
    EXPECT_EQ(where.url, "/p/1/ws");
    EXPECT_EQ(second.find("no-such-room").place, RoomWhereabouts::Place::missing);
    EXPECT_EQ(second.codeOfWatch("wroom1"), "room1");

    // The runner stops renewing (killed): once its lease runs out the room is
    // the other process's, at its last saved move.
    first.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(kShortLease + 100));
    where = second.find("room1");
    ASSERT_EQ(where.place, RoomWhereabouts::Place::here);
    ASSERT_TRUE(where.room.has_value());
    EXPECT_EQ(*where.room, roomOf("room1", "move 1"));
    second.save(roomOf("room1", "move 2"));
    EXPECT_EQ(second.load("room1")->savedGame, "move 2");
}

TEST(RedisRoomStore, AProcessThatLostItsRoomCannotSaveOverTheNewRunner) {
    RedisServer redis;
    RedisRoomStore stale(redis.address(), "p1", "/p/1/ws", kShortLease);
    RedisRoomStore fresh(redis.address(), "p2", "/p/2/ws", kShortLease);
    ASSERT_TRUE(stale.heartbeat());
    ASSERT_TRUE(stale.create(roomOf("room1", "move 1")));
    // The first process stalls past its lease; the second takes the room over.
    std::this_thread::sleep_for(std::chrono::milliseconds(kShortLease + 100));
    ASSERT_TRUE(fresh.heartbeat());
    ASSERT_EQ(fresh.find("room1").place, RoomWhereabouts::Place::here);
    fresh.save(roomOf("room1", "move 2"));
    // The first wakes and plays on: its move is refused, nothing is played twice.
    EXPECT_THROW(stale.save(roomOf("room1", "move 2 again")), RoomTakenOver);
    EXPECT_THROW(stale.recordFinished("room1", "{}"), RoomTakenOver);
    stale.remove("room1");
    EXPECT_EQ(fresh.load("room1")->savedGame, "move 2");
}

TEST(RedisRoomStore, SavesWaitOutARedisRestartAndTheAppendOnlyFileKeepsEveryRoom) {
    RedisServer redis;
    RedisRoomStore store(redis.address(), "p1", "/p/1/ws", 5000);
    ASSERT_TRUE(store.heartbeat());
    ASSERT_TRUE(store.create(roomOf("room1", "move 1")));
    ASSERT_TRUE(store.create(roomOf("room2", "move 1")));
    store.recordFinished("room2", "{\"winner\":1}");

    redis.stop();
    store.save(roomOf("room1", "move 2"));  // Redis is gone: the move waits
    EXPECT_FALSE(store.available());
    EXPECT_EQ(store.waitingSaves(), 1u);
    EXPECT_FALSE(store.heartbeat());

    redis.start();
    std::this_thread::sleep_for(300ms);  // past the pause before connecting again
    EXPECT_TRUE(store.tick().empty());
    EXPECT_TRUE(store.available());
    EXPECT_EQ(store.waitingSaves(), 0u);
    EXPECT_EQ(store.load("room1")->savedGame, "move 2");
    EXPECT_EQ(store.load("room2")->savedGame, "move 1");
    EXPECT_EQ(store.history("room2"), std::vector<std::string>{"{\"winner\":1}"});
}

TEST(RedisRoomStore, ARedisThatDoesNotAnswerIsToldWithinTheTimeoutNotWaitedFor) {
    RedisServer redis;
    RedisRoomStore store(redis.address(), "p1", "/p/1/ws");
    ASSERT_TRUE(store.heartbeat());
    redis.pause();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(store.create(roomOf("room1", "")));
    EXPECT_EQ(store.find("room1").place, RoomWhereabouts::Place::unavailable);
    EXPECT_FALSE(store.heartbeat());
    EXPECT_FALSE(store.available());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "each call waits at most its timeout";
    redis.carryOn();
}

}  // namespace
}  // namespace kazoot::server
