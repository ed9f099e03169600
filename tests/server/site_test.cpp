// A site of two kazoot-server processes sharing their rooms through one
// Redis (--redis): a device at either process plays in the same room; the
// process that runs a room killed mid-turn, the other goes on at the last
// move; Redis restarted keeps every room; a Redis that does not answer is
// said, and no new room opens.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/server/redis_harness.h"
#include "tests/server/room_steps.h"
#include "tests/server/server_harness.h"

namespace kazoot::test {
namespace {

using Clock = std::chrono::steady_clock;

// The port of a ws://127.0.0.1:PORT/ws address a device was sent on to.
unsigned short portOf(const std::string& url) {
    const std::size_t colon = url.rfind(':');
    return colon == std::string::npos ? 0 : static_cast<unsigned short>(std::atoi(url.c_str() + colon + 1));
}

std::string joinMessage(const std::string& code, const std::string& token) {
    return R"({"t":"join","room":")" + code + R"(","token":")" + token + R"("})";
}

// Two processes of one site, each with a state folder it does not use.
struct Site {
    RedisServer redis;
    TempFolder folder;
    ServerProcess first{folder.path() / "first", {"--redis", redis.url()}};
    ServerProcess second{folder.path() / "second", {"--redis", redis.url()}};
};

// A device that opened a room: its room code and owner token.
struct Opened {
    std::string code;
    std::string token;
};
Opened openOwnRoom(DeviceClient& owner) {
    const std::string code = openRoom(owner);
    return {code, jsonField(owner.last("welcome"), "token")};
}

// Join `code` at `port` with `token`, again and again while the site says
// to come back later (1013), or sends the device on to the process that ran
// the room and may be gone (its lease not yet run out), until welcomed or
// `seconds` pass. The device, or null.
std::unique_ptr<DeviceClient> joinUntilWelcomed(unsigned short port, const std::string& code, const std::string& token,
                                                double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        auto device = std::make_unique<DeviceClient>(port);
        device->send(joinMessage(code, token));
        device->waitUntil([&] { return device->wholeScreens() > 0 || device->closed(); }, 5);
        if (device->wholeScreens() > 0) return device;
        if (device->closeCode() != 1013 && device->last("moved").empty()) return nullptr;
        device->drain(0.2);
    }
    return nullptr;
}

TEST(ServerSite, ADeviceAtEitherProcessPlaysInTheSameRoom) {
    Site site;
    DeviceClient owner(site.first.port());
    const Opened room = openOwnRoom(owner);
    reachMenu(owner);

    // Bob asks the other process: it sends him on to the one that runs the room.
    DeviceClient asked(site.second.port());
    asked.send(R"({"t":"join","room":")" + room.code + R"("})");
    ASSERT_TRUE(asked.waitUntil([&] { return asked.closed(); })) << site.second.errors();
    const std::string moved = asked.last("moved");
    ASSERT_FALSE(moved.empty()) << "the other process says where the room is";
    EXPECT_EQ(portOf(jsonField(moved, "url")), site.first.port()) << moved;

    DeviceClient bob(portOf(jsonField(moved, "url")));
    bob.send(R"({"t":"join","room":")" + room.code + R"("})");
    ASSERT_TRUE(bob.waitUntil([&] { return bob.wholeScreens() > 0; }));
    startGame(owner, {"Ann", "Bob"});
    ASSERT_TRUE(bob.waitForText("Ann it's your roll")) << bob.dump();
    EXPECT_TRUE(bob.waitUntil([&] { return bob.dump() == owner.dump(); })) << "both see the same screen";

    // A watcher at the other process is sent on the same way.
    DeviceClient watcher(site.second.port());
    const std::string watchCode = jsonField(owner.last("welcome"), "watch");
    watcher.send(R"({"t":"watch","watch":")" + watchCode + R"("})");
    ASSERT_TRUE(watcher.waitUntil([&] { return watcher.closed(); }));
    EXPECT_EQ(portOf(jsonField(watcher.last("moved"), "url")), site.first.port()) << watcher.last("moved");
}

TEST(ServerSite, TheRoomsProcessKilledMidTurnTheOtherGoesOnAtTheLastMove) {
    Site site;
    std::unique_ptr<DeviceClient> owner = std::make_unique<DeviceClient>(site.first.port());
    const Opened room = openOwnRoom(*owner);
    reachMenu(*owner);
    startGame(*owner, {"Ann", "Bob"});

    // Ann rolls: a move, kept before anyone sees it.
    const std::string field = owner->row(10);
    owner->key('\r');
    ASSERT_TRUE(owner->waitUntil([&] { return owner->row(10) != field; })) << owner->dump();
    owner->drain(1.5);  // the roll's tones and any KAZOOT window are over
    const std::string lastMove = owner->dump();

    ASSERT_EQ(site.first.stop(SIGKILL), 128 + SIGKILL);
    const auto killed = Clock::now();
    owner = joinUntilWelcomed(site.second.port(), room.code, room.token, 15);
    ASSERT_TRUE(owner) << "the other process takes the room over: " << site.second.errors();
    const double failoverSeconds = std::chrono::duration<double>(Clock::now() - killed).count();
    EXPECT_LT(failoverSeconds, 6.0) << "the lease runs out within seconds";
    EXPECT_EQ(jsonField(owner->last("welcome"), "role"), "owner") << "the owner's token is the owner's there too";
    ASSERT_TRUE(owner->waitUntil([&] { return owner->dump() == lastMove; }, 5))
        << "the game goes on from the last move, not before it and not after it:\n"
        << owner->dump() << "\nwas\n"
        << lastMove;

    // And plays on: whatever the roll was, a pass or a KAZOOT hands the turn to Bob.
    if (!owner->shows("Bob it's your roll")) {
        owner->extended(kDownScan);  // down to "pass"
        owner->key('\r');
    }
    EXPECT_TRUE(owner->waitForText("Bob it's your roll")) << owner->dump();
    std::printf("failover after SIGKILL: %.2f s to the next screen\n", failoverSeconds);
}

TEST(ServerSite, RedisStartedAgainFromItsAppendOnlyFileKeepsEveryRoom) {
    Site site;
    std::unique_ptr<DeviceClient> owner = std::make_unique<DeviceClient>(site.first.port());
    const Opened room = openOwnRoom(*owner);
    reachMenu(*owner);
    startGame(*owner, {"Ann", "Bob"});

    site.redis.stop();
    site.redis.start();
    // A move after the restart is kept too: the room's process connects again.
    const std::string field = owner->row(10);
    owner->key('\r');
    ASSERT_TRUE(owner->waitUntil([&] { return owner->row(10) != field; })) << owner->dump();
    owner->drain(2.5);  // past a heartbeat, which keeps any save that waited
    const std::string lastMove = owner->dump();

    // The room outlives its process too: the other one has it as it was.
    site.first.stop(SIGKILL);
    owner = joinUntilWelcomed(site.second.port(), room.code, room.token, 15);
    ASSERT_TRUE(owner) << site.second.errors();
    EXPECT_TRUE(owner->waitUntil([&] { return owner->dump() == lastMove; }, 5)) << owner->dump();
}

TEST(ServerSite, ARedisThatDoesNotAnswerIsSaidAndNoNewRoomOpens) {
    Site site;
    site.redis.pause();
    const auto asked = Clock::now();
    DeviceClient device(site.first.port());
    device.send(R"({"t":"open"})");
    ASSERT_TRUE(device.waitUntil([&] { return device.closed(); }, 10)) << "the server answers, it does not hang";
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - asked).count(), 5.0);
    EXPECT_EQ(device.closeCode(), 1013) << device.closeReason();
    EXPECT_NE(device.closeReason().find("cannot open rooms"), std::string::npos) << device.closeReason();
    DeviceClient stranger(site.first.port());
    stranger.send(R"({"t":"join","room":"aaaaaaaaaaaaaaaaaaaaaaaaaa"})");
    ASSERT_TRUE(stranger.waitUntil([&] { return stranger.closed(); }, 10));
    EXPECT_EQ(stranger.closeCode(), 1013) << "not 'no such room': the site could not look";
    site.redis.carryOn();
    EXPECT_TRUE(DeviceClient(site.first.port()).waitUntil([] { return true; }));
    EXPECT_NE(site.first.errors().find("does not answer"), std::string::npos) << site.first.errors();
}

}  // namespace
}  // namespace kazoot::test
