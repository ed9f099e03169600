/*
 * Checks the words a device shows about its room, from plain values and without any connection.
 * roomLine chooses one line out of the room's state, the state of the connection and the last
 * refusal, while joiningScreen fills a whole grid for the time before the server has sent a
 * screen.
 */
#include "hosts/remote/room_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kazoot {
namespace {

TEST(RoomSession, TheLineBesideTheScreenSaysFirstWhatMattersNow) {
    RoomView seated;
    seated.seats = {{"Ann", false, false, false, false}, {"Cy", true, true, false, false}};
    seated.turn = 0;
    seated.you = 1;
    struct Case {
        const char* what;
        std::optional<RoomView> view;
        RoomConnection connection;
        std::string refusal;
        std::string line;
    };
    // A lost connection comes before a refusal, and a refusal before the status line. No view at
    // all means still joining; a view without seats means joined but with no names yet.
    const std::vector<Case> cases = {
        {"joining", std::nullopt, RoomConnection::connecting, "", "Joining the room at h:1 ..."},
        {"no names yet", RoomView{}, RoomConnection::connected, "", "In the room at h:1: no players named yet."},
        {"seated", seated, RoomConnection::connected, "", "Ann to move - Ann, Cy (you)"},
        {"a key refused", seated, RoomConnection::connected, "It is Ann's turn.", "It is Ann's turn."},
        {"the connection lost, over a refusal", seated, RoomConnection::reconnecting, "It is Ann's turn.",
         "The connection to h:1 was lost: trying again ..."},
        {"words from the server kept printable", seated, RoomConnection::connected, "\033[2J", "\\x1B[2J"},
    };
    for (const Case& c : cases) EXPECT_EQ(roomLine(c.view, c.connection, c.refusal, "h:1"), c.line) << c.what;
}

TEST(RoomSession, TheScreenBeforeTheRoomsFirstSaysWhereItIsJoining) {
    const CellGrid screen = joiningScreen("127.0.0.1:8000");
    std::string row;
    // The low byte of a cell is its character, so the mask drops the colours. Row 12 begins at
    // cell 12 * kColumns.
    for (int column = 0; column < kColumns; ++column) row += static_cast<char>(screen[12 * kColumns + column] & 0xFF);
    EXPECT_NE(row.find("Joining the room at 127.0.0.1:8000 ..."), std::string::npos) << row;
    // A space (0x20) with attribute 0x07: untouched cells are blanks, not zeros.
    EXPECT_EQ(screen[0], 0x0720);
}

}  // namespace
}  // namespace kazoot
