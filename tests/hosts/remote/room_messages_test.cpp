/*
 * Checks the JSON text that passes between a device and the room's server, and what a device makes
 * of the room's state. parseServerMessage turns text into a message whose kind tells which of its
 * fields count, or gives nothing when the text is bad. The join, watch, claim and key functions
 * build the text going the other way. seatToClaim and roomStatusLine work on a RoomView alone, so
 * their tests build one with fourSeats and change single fields.
 */
#include "hosts/remote/room_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kazoot {
namespace {

using Kind = ServerMessage::Kind;

TEST(RoomMessages, ReadsEveryKindTheServerSends) {
    const auto welcome =
        parseServerMessage(R"({"t":"welcome","room":"r","watch":"w","token":"k","role":"player","device":3})");
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->kind, Kind::welcome);
    EXPECT_EQ(welcome->token, "k");
    EXPECT_EQ(welcome->role, "player");

    const auto room = parseServerMessage(
        R"({"t":"room","seats":[{"name":"Ann","taken":true,"connected":true,"computer":false,"standIn":false},)"
        R"({"name":"Bob","taken":true,"connected":false,"computer":false,"standIn":true}],)"
        R"("turn":1,"controller":-1,"you":0,"owner":false,"devices":2,"watchers":1,"standInSeconds":60})");
    ASSERT_TRUE(room);
    EXPECT_EQ(room->kind, Kind::room);
    // Stops here if the count is wrong, since seats[1] is read next.
    ASSERT_EQ(room->view.seats.size(), 2u);
    EXPECT_EQ(room->view.seats[1].name, "Bob");
    EXPECT_TRUE(room->view.seats[1].standIn);
    EXPECT_FALSE(room->view.seats[1].connected);
    // turn and you are indexes into seats, counted from 0, so this is Bob's turn and the device is
    // Ann's.
    EXPECT_EQ(room->view.turn, 1);
    EXPECT_EQ(room->view.you, 0);
    EXPECT_EQ(room->view.standInSeconds, 60);

    const auto tone = parseServerMessage(R"({"t":"tone","hz":440.5,"s":0.25})");
    ASSERT_TRUE(tone);
    // 440.5 and 0.25 have exact binary values, so nothing may be lost in reading them.
    EXPECT_DOUBLE_EQ(tone->frequencyHz, 440.5);
    EXPECT_DOUBLE_EQ(tone->seconds, 0.25);

    // The form's code page 437 bytes, each a \u00XX, come back as those bytes.
    const auto print = parseServerMessage(R"({"t":"print","text":"A\u00c9\u00ff\u000d\u000a\u0000"})");
    ASSERT_TRUE(print);
    EXPECT_EQ(print->text, std::string("A\xC9\xFF\r\n\0", 6));

    const auto ended = parseServerMessage(R"({"t":"ended","status":0,"message":""})");
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->kind, Kind::ended);
    EXPECT_EQ(parseServerMessage(R"({"t":"seated","seat":2,"token":"k2"})")->seat, 2);
    EXPECT_EQ(parseServerMessage(R"({"t":"refused","why":"It is Ann's turn."})")->text, "It is Ann's turn.");
    EXPECT_EQ(parseServerMessage(R"({"t":"bell"})")->kind, Kind::bell);
    EXPECT_EQ(parseServerMessage(R"({"t":"silence"})")->kind, Kind::silence);
    // A well-formed message of an unknown kind is still a message, of kind other, unlike the bad
    // texts of the next test.
    EXPECT_EQ(parseServerMessage(R"({"t":"later-kind","x":1})")->kind, Kind::other);
}

TEST(RoomMessages, WhatIsNoMessageGivesNothing) {
    const std::vector<std::string> cases = {
        "",
        "not json",
        "[1,2]",
        R"({"no":"kind"})",
        R"({"t":"tone","hz":"loud","s":1})",
        R"({"t":"tone","hz":440,"s":-1})",
        R"({"t":"tone","hz":440,"s":1e300})",
        R"({"t":"room","seats":[],"turn":5})",  // a turn beyond the seats
        R"({"t":"room","seats":[{"name":"A"}],"you":1.5})",
        R"({"t":"print","text":"\u0100"})",  // beyond a byte
        R"({"t":"welcome")",
        std::string(100000, '[') + std::string(100000, ']'),  // would take the whole stack
    };
    // Prints 60 characters at most, as the last case is 200,000 long.
    for (const std::string& text : cases) EXPECT_FALSE(parseServerMessage(text)) << text.substr(0, 60);
}

TEST(RoomMessages, TheMessagesADeviceSends) {
    // The texts are compared whole, so the order of the keys and the lack of spaces count here,
    // though JSON itself gives them no meaning. Without a token the key is left out, not sent
    // empty.
    EXPECT_EQ(joinMessage("abc", std::nullopt), R"({"t":"join","room":"abc"})");
    EXPECT_EQ(joinMessage("abc", std::string("tok")), R"({"t":"join","room":"abc","token":"tok"})");
    EXPECT_EQ(watchMessage("w"), R"({"t":"watch","watch":"w"})");
    EXPECT_EQ(claimMessage(3), R"({"t":"claim","seat":3})");
    EXPECT_EQ(keyMessage(HostKey{true, 72}), R"({"t":"key","x":1,"c":72})");
    EXPECT_EQ(keyMessage(HostKey{false, 13}), R"({"t":"key","x":0,"c":13})");
}

// A room of Ann (claimed), Bob (free), Cy (the computer) and Dee (free).
RoomView fourSeats(int turn) {
    RoomView view;
    // The flags after each name are taken, connected, computer and standIn.
    view.seats = {{"Ann", true, true, false, false},
                  {"Bob", false, false, false, false},
                  {"Cy", false, false, true, false},
                  {"Dee", false, false, false, false}};
    // The index of the seat to move; the cases below use -1 for a game not yet begun.
    view.turn = turn;
    return view;
}

TEST(RoomMessages, TheSeatToClaim) {
    struct Case {
        const char* what;
        RoomView view;
        SeatWish wish;
        std::optional<int> seat;
    };
    RoomView seated = fourSeats(0);
    seated.you = 1;
    RoomView deeTaken = fourSeats(0);
    deeTaken.seats[3].taken = true;
    // With no name wished for, the device waits until the game is on and then takes the last free
    // seat. In deeTaken, seat 3 is taken and seat 2 is the computer's, which leaves seat 1. A
    // wished name matches whatever its case, so "dee" finds Dee at 3, and can be claimed before
    // the game. A name that cannot be had gives nothing, not some other free seat.
    const std::vector<Case> cases = {
        {"before the game, no name: wait", fourSeats(-1), {}, std::nullopt},
        {"the game on: the last free seat", fourSeats(0), {}, 3},
        {"past the computer's seat to the last free one", deeTaken, {}, 1},
        {"a name, before the game", fourSeats(-1), {"dee", false}, 3},
        {"a name already claimed", fourSeats(0), {"Ann", false}, std::nullopt},
        {"the computer's seat is not free", fourSeats(0), {"Cy", false}, std::nullopt},
        {"a name not yet there", fourSeats(-1), {"Eve", false}, std::nullopt},
        {"only watching", fourSeats(0), {"", true}, std::nullopt},
        {"already seated", seated, {"Dee", false}, std::nullopt},
        {"no seats yet", RoomView{}, {"Ann", false}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(seatToClaim(c.view, c.wish), c.seat) << c.what;
}

TEST(RoomMessages, TheStatusLineSaysWhoseTurnFirst) {
    RoomView view = fourSeats(1);
    view.you = 3;
    view.seats[1].taken = true;
    view.seats[1].standIn = true;
    EXPECT_EQ(roomStatusLine(view, 200), "Bob to move - Ann, Bob (away, computer plays), Cy (computer), Dee (you)");
    // The limit counts the dots: "Bob to move - " is 14 characters, "Ann" makes 17 and "..." makes
    // 20.
    EXPECT_EQ(roomStatusLine(view, 20), "Bob to move - Ann...");
    // turn now equals you, so the line opens with "Your turn" in place of a name.
    view.turn = 3;
    view.seats[0].name = "\033[2J";
    // The escape character in the name becomes one question mark, so the name keeps its 4
    // characters.
    EXPECT_EQ(roomStatusLine(view, 200).substr(0, 25), "Your turn - ?[2J, Bob (aw");
}

}  // namespace
}  // namespace kazoot
