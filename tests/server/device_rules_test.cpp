/*
 * Drives a running server with DeviceClients acting as owner, player, watcher or stranger, and
 * checks whom it closes, with what code, and what the others see meanwhile. One server process is
 * shared by all the tests, so each opens rooms of its own and relies on none from another test.
 * Answers arrive in their own time: the tests wait with waitUntil for a message, a screen or a
 * close before they compare, and those waits also fix the order of steps between two clients. The
 * later tests press on the limits: message rate, unread output and memory.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/server/room_steps.h"
#include "tests/server/server_harness.h"

namespace kazoot::test {
namespace {

// One server for the cases that only need a room to be there.
class ServerDevices : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The folder is made first because the server's state lies inside it, and is deleted last
        // for the same reason. The allowed origin is the one the origin test expects to be let in.
        folder_ = new TempFolder;
        server_ = new ServerProcess(folder_->path() / "state", {"--allow-origin", "https://friends.example"});
    }
    static void TearDownTestSuite() {
        delete server_;
        delete folder_;
    }
    static unsigned short port() { return server_->port(); }
    static TempFolder* folder_;
    static ServerProcess* server_;
};
TempFolder* ServerDevices::folder_ = nullptr;
ServerProcess* ServerDevices::server_ = nullptr;

TEST_F(ServerDevices, WhatIsNoneOfTheProtocolsIsClosedWithItsCodeAndTheRoomPlaysOn) {
    DeviceClient owner(port());
    const std::string code = openRoom(owner);
    ASSERT_FALSE(code.empty());
    const std::string absent(26, 'a');
    struct Case {
        const char* name;
        std::string message;
        bool binary;
        int closeCode;
    };
    // 4000 answers a message that is malformed or out of place, 4001 one that is too long, 4004 an
    // unknown room or watch code, 4005 an unknown token. The room's play code is sent as a watch
    // code to show that one does not serve as the other. The padded message is otherwise an open,
    // so its length is what closes it.
    const std::vector<Case> cases{
        {"no such room", R"({"t":"join","room":")" + absent + R"("})", false, 4004},
        {"no such watch code", R"({"t":"watch","watch":")" + code + R"("})", false, 4004},
        {"a token of no seat", R"({"t":"join","room":")" + code + R"(","token":")" + absent + R"("})", false, 4005},
        {"a key before joining", R"({"t":"key","x":0,"c":32})", false, 4000},
        {"not JSON", "hello", false, 4000},
        {"an unknown kind", R"({"t":"shout"})", false, 4000},
        {"a binary message", "\x01\x02", true, 4000},
        {"over the size limit", R"({"t":"open","pad":")" + std::string(4100, 'x') + R"("})", false, 4001},
        {"far over the size limit", std::string(100000, ' '), false, 4001},
    };
    for (const Case& c : cases) {
        // Each case needs a client of its own, as the one before it has been closed.
        DeviceClient device(port());
        device.send(c.message, c.binary);
        ASSERT_TRUE(device.waitUntil([&] { return device.closed(); })) << c.name;
        EXPECT_EQ(device.closeCode(), c.closeCode) << c.name << ": " << device.closeReason();
        EXPECT_FALSE(device.closeReason().empty()) << c.name;
    }
    // The room is still there and plays on.
    const std::string before = owner.dump();
    owner.key(' ');
    EXPECT_TRUE(owner.waitUntil([&] { return owner.dump() != before; })) << owner.dump();
}

TEST_F(ServerDevices, AWatcherSeesTheScreenButNotThePlayCodeAndItsKeyClosesIt) {
    DeviceClient owner(port());
    openRoom(owner);
    const std::string watch = jsonField(owner.last("welcome"), "watch");
    DeviceClient watcher(port());
    watcher.send(R"({"t":"watch","watch":")" + watch + R"("})");
    ASSERT_TRUE(watcher.waitUntil([&] { return watcher.wholeScreens() > 0; }));
    const std::string welcome = watcher.last("welcome");
    EXPECT_EQ(jsonField(welcome, "role"), "watcher");
    EXPECT_EQ(jsonField(welcome, "room"), "") << "the watch link must not give the play code away";
    EXPECT_EQ(jsonField(welcome, "token"), "");
    // Seeing 1 here first gives the wait for 0 at the end its meaning: the watcher was counted and
    // has gone.
    ASSERT_TRUE(owner.waitUntil([&] { return jsonNumber(owner.last("room"), "watchers") == 1; }));

    // Both see the owner's key; the watcher's closes it, and the room plays on.
    const std::string before = watcher.dump();
    owner.key(' ');
    ASSERT_TRUE(watcher.waitUntil([&] { return watcher.dump() != before; }));
    // A claim is answered with "refused". The key goes out only after that has come, so each
    // message is matched with its own answer.
    watcher.send(R"({"t":"claim","seat":0})");
    ASSERT_TRUE(watcher.waitUntil([&] { return !watcher.last("refused").empty(); }));
    watcher.key(' ');
    ASSERT_TRUE(watcher.waitUntil([&] { return watcher.closed(); }));
    EXPECT_EQ(watcher.closeCode(), 4006) << watcher.closeReason();
    ASSERT_TRUE(owner.waitUntil([&] { return jsonNumber(owner.last("room"), "watchers") == 0; }));
}

TEST_F(ServerDevices, PagesOfOtherOriginsAreShutOutButTheServersOwnAndTheAllowedOnesComeIn) {
    const std::string own = "http://127.0.0.1:" + std::to_string(port());
    struct Case {
        std::string origin;
        bool admitted;
    };
    // The port is part of an origin, so the server's own host at port 1 is shut out. The empty
    // origin has to come in: the slow reader's Setup uses it too.
    for (const Case& c : std::vector<Case>{{own, true},
                                           {"https://friends.example", true},
                                           {"", true},
                                           {"http://127.0.0.1:1", false},
                                           {"https://evil.example", false}}) {
        DeviceClient device(port(), DeviceClient::Setup{c.origin});
        device.send(R"({"t":"open"})");
        // A close or a screen ends the wait, whichever comes first. The result can be dropped,
        // because a wait that runs out leaves no screen and so fails the admitted cases below.
        device.waitUntil([&] { return device.closed() || device.wholeScreens() > 0; });
        EXPECT_EQ(device.wholeScreens() > 0, c.admitted) << c.origin;
        if (!c.admitted) {
            EXPECT_EQ(device.closeCode(), 4003) << c.origin;
        }
    }
}

TEST_F(ServerDevices, AFloodOfMessagesIsClosedAfterItsBurst) {
    DeviceClient owner(port());
    openRoom(owner);
    // 200 must be more than the burst lets through, while the 118 of the slow reader must stay
    // within it; a new limit has to lie between the two. The loop ends early once the close is
    // seen.
    for (int i = 0; i < 200 && !owner.closed(); ++i) owner.send(R"({"t":"full"})");
    ASSERT_TRUE(owner.waitUntil([&] { return owner.closed(); }, 20));
    EXPECT_EQ(owner.closeCode(), 4002) << owner.closeReason();
    EXPECT_GE(owner.wholeScreens(), 60) << "a burst of fulls is answered before the limit bites";
}

TEST_F(ServerDevices, ASeatTokenBringsTheDeviceBackToItsSeatAndTheOldOneStopsWorking) {
    DeviceClient owner(port());
    const std::string code = openRoom(owner);
    const std::string ownerToken = jsonField(owner.last("welcome"), "token");
    reachMenu(owner);
    startGame(owner, {"Ann", "Bob"});
    std::string firstToken;
    std::string seatToken;
    {
        // Bob's client lives only in this block. When it goes, the seat must stay taken but no
        // longer be connected.
        DeviceClient bob(port());
        joinRoom(bob, code);
        firstToken = jsonField(bob.last("welcome"), "token");
        bob.send(R"({"t":"claim","seat":1})");
        ASSERT_TRUE(bob.waitUntil([&] { return !bob.last("seated").empty(); }));
        seatToken = jsonField(bob.last("seated"), "token");
        ASSERT_NE(seatToken, firstToken);
        // This searches the raw text, so it hangs on the server writing "connected" right after
        // "taken", without spaces.
        ASSERT_TRUE(owner.waitUntil(
            [&] { return owner.last("room").find("\"taken\":true,\"connected\":true") != std::string::npos; }));
    }
    ASSERT_TRUE(owner.waitUntil([&] {
        return owner.last("room").find("\"taken\":true,\"connected\":false") != std::string::npos;
    })) << owner.last("room");

    DeviceClient back(port());
    joinRoom(back, code, seatToken);
    EXPECT_EQ(jsonNumber(back.last("room"), "you"), 1) << back.last("room");
    EXPECT_EQ(back.dump(), owner.dump()) << "the screen at once";
    // Claiming the seat gave Bob a new token and ended the one from his first welcome.
    DeviceClient stale(port());
    stale.send(R"({"t":"join","room":")" + code + R"(","token":")" + firstToken + R"("})");
    ASSERT_TRUE(stale.waitUntil([&] { return stale.closed(); }));
    EXPECT_EQ(stale.closeCode(), 4005);
    // The owner's token from before the game still brings the owner role, with the first owner
    // client still in scope.
    DeviceClient ownerAgain(port());
    joinRoom(ownerAgain, code, ownerToken);
    EXPECT_EQ(jsonField(ownerAgain.last("welcome"), "role"), "owner");
}

TEST_F(ServerDevices, ASlowReaderGetsTheWholeScreenInsteadOfABacklog) {
    DeviceClient owner(port());
    const std::string code = openRoom(owner);
    // No deflate and a tiny socket buffer: the server's queue, not the
    // kernel's, holds what the device has not read.
    DeviceClient slow(port(), DeviceClient::Setup{{}, false, 2048});
    joinRoom(slow, code);
    const int before = slow.wholeScreens();
    // 118 whole screens asked for (470 KB, within the burst) without reading
    // a byte meanwhile; what the sockets hold on loopback is about 50.
    for (int i = 0; i < 118; ++i) slow.send(R"({"t":"full"})");
    slow.drain(1.0);
    EXPECT_FALSE(slow.closed()) << slow.closeCode() << " " << slow.closeReason();
    // A server that queued everything would deliver all 118, one that drops the backlog about the
    // 50 the sockets hold; 100 lies between.
    EXPECT_LT(slow.wholeScreens() - before, 100) << "the backlog was sent, not dropped";
    EXPECT_GE(slow.wholeScreens() - before, 1);
    // Dropping must take whole messages, so that no frame is torn, and the last screen sent must
    // be the current one.
    EXPECT_FALSE(slow.badFrame());
    EXPECT_EQ(slow.dump(), owner.dump());
}

TEST_F(ServerDevices, ThousandsOfConnectionsOpenedAndDroppedLeaveMemoryFlat) {
#if defined(KAZOOT_SANITIZED)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in its quarantine";
#endif
    DeviceClient owner(port());
    openRoom(owner);
    const std::string watch = jsonField(owner.last("welcome"), "watch");
    const auto churn = [&](int count) {
        // ASSERT_TRUE in a lambda leaves only the lambda, so a failure ends this churn and not the
        // test. Each device is dropped at the end of its round.
        for (int i = 0; i < count; ++i) {
            DeviceClient device(port());
            device.send(R"({"t":"watch","watch":")" + watch + R"("})");
            ASSERT_TRUE(device.waitUntil([&] { return device.wholeScreens() > 0; }));
        }
    };
    churn(300);  // the allocator's pools grown once
    owner.drain(0.5);
    const long before = server_->residentKiB();
    churn(2000);
    // The owner reads the room messages the churn caused, so they are not still queued for it when
    // memory is measured.
    owner.drain(0.5);
    const long after = server_->residentKiB();
    // 2048 KiB over 2000 connections is about 1 KiB each, so a steady leak larger than that shows.
    EXPECT_LT(after - before, 2048) << "KiB before " << before << ", after " << after;
    owner.drain(0.2);
    EXPECT_EQ(jsonNumber(owner.last("room"), "watchers"), 0);
}

}  // namespace
}  // namespace kazoot::test
