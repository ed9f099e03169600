/*
 * Puts a real server process through the breaks in a room's life: a kill in mid-game, devices that
 * leave, a room left empty and a requested stop. Each test keeps the server's state inside its own
 * TempFolder. The inner blocks matter: a DeviceClient closes its socket when its block ends, and
 * that is how a device goes away here. Messages are taken in only while a client's own calls run,
 * so the checks follow a wait or a drain.
 */
#include <signal.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/server/room_steps.h"
#include "tests/server/server_harness.h"

namespace kazoot::test {
namespace {

// Ann's move: a roll, and when the turn is still hers, a pass.
void annMoves(DeviceClient& owner) {
    owner.key('\r');
    owner.drain(1.2);
    // A roll may leave the turn with Ann or end it. Down and Return are sent only in the first
    // case; otherwise they would land in Bob's turn.
    if (owner.shows("Ann it's your roll")) {
        owner.extended(kDownScan);
        owner.key('\r');
    }
    ASSERT_TRUE(owner.waitForText("Bob it's your roll")) << owner.dump();
}

TEST(ServerLife, AServerKilledMidGameBringsTheRoomBackAtItsLastMove) {
    TempFolder folder;
    const auto state = folder.path() / "state";
    std::string code;
    std::string token;
    std::string screen;
    {
        ServerProcess server(state);
        DeviceClient owner(server.port());
        code = openRoom(owner);
        token = jsonField(owner.last("welcome"), "token");
        reachMenu(owner);
        startGame(owner, {"Ann", "Bob"});
        owner.key('\r');  // Ann rolls
        owner.drain(1.5);
        // The drain before this lets the roll finish painting, so the copy is a settled screen
        // that the second server can be compared with.
        screen = owner.dump();
        // SIGKILL cannot be caught, so whatever comes back was written while the server still ran,
        // not on its way out.
        EXPECT_EQ(server.stop(SIGKILL), 128 + SIGKILL);
    }
    ServerProcess again(state);
    DeviceClient owner(again.port());
    joinRoom(owner, code, token);
    EXPECT_EQ(jsonField(owner.last("welcome"), "role"), "owner");
    EXPECT_EQ(owner.dump(), screen) << "the screen of the last move";
    // The game goes on from there: the pointer still moves.
    owner.extended(kDownScan);
    ASSERT_TRUE(owner.waitUntil([&] { return owner.dump() != screen; })) << owner.dump();
}

TEST(ServerLife, TheStandInPlaysTheTurnOfASeatWhoseDeviceHasGone) {
    TempFolder folder;
    ServerProcess server(folder.path() / "state", {"--stand-in", "1", "--instant"});
    DeviceClient owner(server.port());
    const std::string code = openRoom(owner);
    reachMenu(owner);
    startGame(owner, {"Ann", "Bob"});
    {
        DeviceClient bob(server.port());
        joinRoom(bob, code);
        bob.send(R"({"t":"claim","seat":1})");
        // The claim must be answered before the block ends, or Bob's device could leave without
        // holding the seat.
        ASSERT_TRUE(bob.waitUntil([&] { return !bob.last("seated").empty(); }));
    }
    annMoves(owner);
    // Bob is gone: after a second the computer plays his turn to its end.
    ASSERT_TRUE(owner.waitUntil([&] { return owner.last("room").find("\"standIn\":true") != std::string::npos; }, 10))
        << owner.last("room");
    EXPECT_TRUE(owner.waitForText("Ann it's your roll", 30)) << owner.dump();
    EXPECT_EQ(jsonNumber(owner.last("room"), "turn"), 0);
}

TEST(ServerLife, WhileTheOwnerIsGoneTheFirstConnectedSeatPlaysTheScreensBetweenGames) {
    TempFolder folder;
    ServerProcess server(folder.path() / "state");
    DeviceClient bob(server.port());
    std::string ownerToken;
    {
        DeviceClient owner(server.port());
        const std::string code = openRoom(owner);
        ownerToken = jsonField(owner.last("welcome"), "token");
        reachMenu(owner);
        startGame(owner, {"Ann", "Bob"});
        joinRoom(bob, code);
        bob.send(R"({"t":"claim","seat":1})");
        ASSERT_TRUE(bob.waitUntil([&] { return !bob.last("seated").empty(); }));
        owner.keys("qq");  // Ann, to move, quits the game: the menu again
        ASSERT_TRUE(bob.waitUntil([&] { return jsonNumber(bob.last("room"), "turn") == -1; })) << bob.last("room");
        bob.key('1');
        ASSERT_TRUE(bob.waitUntil([&] { return !bob.last("refused").empty(); }))
            << "the owner's screens, while it is there";
    }
    // Closing the owner's socket takes a moment to reach the server. Pressing 1 before the control
    // has moved to seat 1 would only be refused again.
    ASSERT_TRUE(bob.waitUntil([&] { return jsonNumber(bob.last("room"), "controller") == 1; })) << bob.last("room");
    bob.key('1');
    EXPECT_TRUE(bob.waitForText("Number of players ==>")) << bob.dump();
}

TEST(ServerLife, ARoomNobodyComesToIsClosedAndForgotten) {
    TempFolder folder;
    ServerProcess server(folder.path() / "state", {"--idle-close", "1"});
    std::string code;
    {
        DeviceClient owner(server.port());
        code = openRoom(owner);
    }
    // This device connects but joins nothing, and drains for longer than the one second of
    // --idle-close.
    DeviceClient later(server.port());
    later.drain(2.0);
    later.send(R"({"t":"join","room":")" + code + R"("})");
    ASSERT_TRUE(later.waitUntil([&] { return later.closed(); }));
    EXPECT_EQ(later.closeCode(), 4004) << later.closeReason();
}

TEST(ServerLife, SigtermClosesEveryDeviceAsTheServerStoppingAndExitsCleanly) {
    TempFolder folder;
    ServerProcess server(folder.path() / "state");
    DeviceClient owner(server.port());
    openRoom(owner);
    DeviceClient idle(server.port());  // not in a room yet
    idle.drain(0.1);
    // A server that ignored SIGTERM would be killed by stop() after 10 s and give 137, so 0 means
    // it ended by itself. The close frames are read afterwards from the sockets.
    EXPECT_EQ(server.stop(SIGTERM), 0) << server.errors();
    ASSERT_TRUE(owner.waitUntil([&] { return owner.closed(); }));
    EXPECT_EQ(owner.closeCode(), 1001);
    ASSERT_TRUE(idle.waitUntil([&] { return idle.closed(); }));
    EXPECT_EQ(idle.closeCode(), 1001);
}

}  // namespace
}  // namespace kazoot::test
