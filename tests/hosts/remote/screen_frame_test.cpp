/*
 * Checks the binary messages that carry the screen. The first byte is the kind: 1 for a whole
 * screen, with every cell in order, or 2 for changes, sent as runs of a start, a count and that
 * many cells. applyScreenFrame writes them into the caller's grid and sets haveScreen. Changes
 * need a whole screen before them, and a refused message must leave the grid untouched.
 */
#include "hosts/remote/screen_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kazoot {
namespace {

// Two bytes, little-endian.
std::string little(unsigned value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }

// A whole-screen message whose cell i holds i.
std::string wholeScreen() {
    // One kind byte and 2000 cells of two bytes make 4001 bytes. As each cell holds its own index,
    // a cell put in the wrong place shows.
    std::string message(1, '\1');
    for (unsigned i = 0; i < kCellCount; ++i) message += little(i);
    return message;
}

// A changes message of runs {start, cells}.
std::string changes(const std::vector<std::pair<unsigned, std::vector<Cell>>>& runs) {
    // The count is in cells, not bytes. A run of 0x0741, 0x0742 at 10 becomes 02, 0A 00, 02 00, 41
    // 07, 42 07.
    std::string message(1, '\2');
    for (const auto& [start, cells] : runs) {
        message += little(start) + little(static_cast<unsigned>(cells.size()));
        for (Cell cell : cells) message += little(cell);
    }
    return message;
}

TEST(ScreenFrame, AWholeScreenThenItsChangesInOrder) {
    CellGrid screen{};
    bool haveScreen = false;
    ASSERT_TRUE(applyScreenFrame(wholeScreen(), screen, haveScreen));
    EXPECT_TRUE(haveScreen);
    EXPECT_EQ(screen[0], 0);
    EXPECT_EQ(screen[1999], 1999);  // the high byte is the attribute
    // The second run ends exactly on the last cell, 1999. The third goes back to cell 1, so runs
    // need not ascend and may overlap.
    ASSERT_TRUE(applyScreenFrame(changes({{0, {0x1F41, 0x1F42}}, {1998, {0x0720, 0x8E2A}}, {1, {0x4F43}}}), screen,
                                 haveScreen));
    EXPECT_EQ(screen[0], 0x1F41);
    EXPECT_EQ(screen[1], 0x4F43);  // the later run over the earlier
    EXPECT_EQ(screen[2], 2);
    EXPECT_EQ(screen[1998], 0x0720);
    EXPECT_EQ(screen[1999], 0x8E2A);
    EXPECT_TRUE(applyScreenFrame(changes({}), screen, haveScreen));  // nothing changed
}

TEST(ScreenFrame, ABadMessageLeavesTheScreenAsItWas) {
    CellGrid before{};
    bool haveScreen = false;
    ASSERT_TRUE(applyScreenFrame(wholeScreen(), before, haveScreen));
    const std::string good = changes({{10, {0x0741, 0x0742}}});
    // substr(1) drops the kind byte so that runs can be joined to others. Most bad runs follow a
    // good one, so a message has to be checked to its end before any cell is written. The run at
    // 1999 with 2 cells would reach cell 2000, one too far.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"unknown kind", "\3" + good.substr(1)},
        {"whole screen one cell short", wholeScreen().substr(0, 1 + 2 * 1999)},
        {"whole screen one byte long", wholeScreen() + "x"},
        {"run past the last cell", good + changes({{1999, {1, 2}}}).substr(1)},
        {"run of count 65535 at 0", good + little(0) + little(65535)},
        {"count larger than the cells sent", good + little(5) + little(3) + little(0x0741)},
        {"half a run header", good + little(5)},
        {"half a cell", good.substr(0, good.size() - 1)},
    };
    for (const auto& [name, message] : cases) {
        // A new copy for each case, so that one failure does not spoil the next. have is true so
        // that the message itself must be the reason for refusal.
        CellGrid screen = before;
        bool have = true;
        EXPECT_FALSE(applyScreenFrame(message, screen, have)) << name;
        EXPECT_EQ(screen, before) << name << ": the good runs before the bad one were applied";
    }
    CellGrid fresh{};
    bool none = false;
    // The same message is well formed; it is refused only because there is no screen to change.
    EXPECT_FALSE(applyScreenFrame(good, fresh, none)) << "changes before any whole screen";
    EXPECT_EQ(fresh, CellGrid{});
}

}  // namespace
}  // namespace kazoot
