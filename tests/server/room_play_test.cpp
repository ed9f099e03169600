/*
 * Plays rooms with one or two devices against a real server and checks whose keys count, who is
 * told of a refusal and that the devices see the same game. The helpers of room_steps.h bring a
 * room to the menu and into a game; the tests then alternate between sending a key and waiting for
 * the message or screen it causes. Each DeviceClient has its own queue of incoming messages, so
 * what one device has read says nothing about the other until that one waits too.
 */
#include <gtest/gtest.h>

#include <string>

#include "server/codes.h"
#include "tests/server/room_steps.h"
#include "tests/server/server_harness.h"

namespace kazoot::test {
namespace {

TEST(ServerRoom, OpeningARoomWelcomesItsOwnerAndItsKeysMoveTheGameOn) {
    TempFolder folder;
    ServerProcess server(folder.path() / "state");
    DeviceClient owner(server.port());
    owner.send(R"({"t":"open"})");
    ASSERT_TRUE(owner.waitUntil([&] { return owner.wholeScreens() > 0; })) << server.errors();
    const std::string welcome = owner.last("welcome");
    EXPECT_EQ(jsonField(welcome, "role"), "owner");
    EXPECT_TRUE(server::looksLikeCode(jsonField(welcome, "room"))) << welcome;
    EXPECT_TRUE(server::looksLikeCode(jsonField(welcome, "watch"))) << welcome;
    EXPECT_TRUE(server::looksLikeCode(jsonField(welcome, "token"))) << welcome;
    // Joining with the room code makes a device a player, so the code for watching has to be a
    // different one.
    EXPECT_NE(jsonField(welcome, "room"), jsonField(welcome, "watch"));
    EXPECT_FALSE(owner.last("room").empty());

    reachMenu(owner);
    startGame(owner, {"Ann"});
    // The flag stays set once a frame could not be applied, so this covers every frame received
    // since the connection was made.
    EXPECT_FALSE(owner.badFrame());
    EXPECT_EQ(jsonNumber(owner.last("room"), "turn"), 0) << owner.last("room");
}

TEST(ServerRoom, TwoDevicesOnTwoSeatsEachPlayOnlyTheirOwnTurn) {
    TempFolder folder;
    ServerProcess server(folder.path() / "state");
    DeviceClient owner(server.port());
    owner.send(R"({"t":"open"})");
    ASSERT_TRUE(owner.waitUntil([&] { return owner.wholeScreens() > 0; }));
    const std::string code = jsonField(owner.last("welcome"), "room");
    reachMenu(owner);

    DeviceClient bob(server.port());
    bob.send(R"({"t":"join","room":")" + code + R"("})");
    ASSERT_TRUE(bob.waitUntil([&] { return bob.wholeScreens() > 0; }));
    EXPECT_EQ(jsonField(bob.last("welcome"), "role"), "player");

    // Between games the owner's device presses the keys.
    bob.key('1');
    // Bob has no refusal yet, so any text of that kind answers this key. The later checks compare
    // counts instead, because last() would still find this one.
    ASSERT_TRUE(bob.waitUntil([&] { return !bob.last("refused").empty(); })) << bob.dump();

    startGame(owner, {"Ann", "Bob"});
    bob.send(R"({"t":"claim","seat":1})");
    ASSERT_TRUE(bob.waitUntil([&] { return !bob.last("seated").empty(); })) << bob.texts().back();
    EXPECT_EQ(jsonNumber(bob.last("seated"), "seat"), 1);

    // Ann's turn: Bob's keys are refused by name, and change nothing.
    const int refusedBefore = bob.count("refused");
    bob.key('\r');
    ASSERT_TRUE(bob.waitUntil([&] { return bob.count("refused") > refusedBefore; }));
    EXPECT_NE(bob.last("refused").find("It is Ann's turn."), std::string::npos) << bob.last("refused");

    // Ann rolls, then passes; the turn goes to Bob, who both see.
    owner.key('\r');
    owner.drain(1.5);
    // The first roll may already have ended Ann's turn; the pass is sent only if Bob's prompt is
    // not up yet.
    if (!owner.shows("Bob it's your roll")) {
        owner.extended(kDownScan);
        owner.key('\r');
    }
    ASSERT_TRUE(owner.waitForText("Bob it's your roll")) << owner.dump();
    ASSERT_TRUE(bob.waitForText("Bob it's your roll")) << bob.dump();
    ASSERT_TRUE(bob.waitUntil([&] { return jsonNumber(bob.last("room"), "turn") == 1; }));

    // Now the owner's keys are the ones refused, and Bob's roll the dice.
    const int ownerRefused = owner.count("refused");
    owner.key('\r');
    ASSERT_TRUE(owner.waitUntil([&] { return owner.count("refused") > ownerRefused; }));
    // Rows count from 1. Taking the row before the key is sent makes any later difference the
    // effect of Bob's roll.
    const std::string before = bob.row(10);
    bob.key('\r');
    ASSERT_TRUE(bob.waitUntil([&] { return bob.row(10) != before; }, 5)) << bob.dump();
    bob.drain(1.5);
    // Only Bob's messages were taken during the drain. The owner's are still waiting to be read,
    // so its screen needs this wait to catch up with his.
    EXPECT_TRUE(owner.waitUntil([&] { return owner.dump() == bob.dump(); }, 5)) << "both devices see the same screen";
    // Both hear the rolls' tones.
    EXPECT_GT(owner.count("tone"), 0);
    EXPECT_GT(bob.count("tone"), 0);
}

TEST(ServerRoom, AKeyTheGameLetsDoNothingIsExplainedToTheDeviceThatPressedIt) {
    TempFolder folder;
    ServerProcess server(folder.path() / "state");
    DeviceClient owner(server.port());
    const std::string code = openRoom(owner);
    reachMenu(owner);
    DeviceClient bob(server.port());
    joinRoom(bob, code);
    startGame(owner, {"Ann", "Bob"});

    // x means nothing on the play field: the game says why to Ann's device alone.
    owner.key('x');
    ASSERT_TRUE(owner.waitUntil([&] { return !owner.last("refused").empty(); })) << owner.dump();
    EXPECT_NE(owner.last("refused").find("The play field takes the arrows"), std::string::npos)
        << owner.last("refused");
    // A refusal sent to Bob would be counted only after his client has read it; without the drain
    // the zero below would prove nothing.
    bob.drain(0.3);
    EXPECT_EQ(bob.count("refused"), 0) << bob.last("refused");
}

}  // namespace
}  // namespace kazoot::test
