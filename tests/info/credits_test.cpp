/*
 * Runs the credits on a scripted console, whose clock and keys the tests control, and checks the
 * screen, the cursor and the time taken. Some tests let the roll finish; others give it a limit
 * and catch the exception thrown when the script runs out, which leaves the screen as it stood at
 * that moment. Expected rows are built at the full 80 columns, so stray characters anywhere in a
 * row are caught as well.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/pc_colors.h"
#include "console/pc_keys.h"
#include "hosts/scripted/scripted_host.h"
#include "info/credits.h"
#include "info/credits_list.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using test::attr;
using test::attributeAt;
using test::dumpScreen;
using test::screenText;
using test::ScriptedConsole;

constexpr HostKey kReturn{false, 13};
constexpr HostKey kSpace{false, 32};
constexpr HostKey kEscape{false, 27};

// A whole credit row: the label from column 22, the name from column 43.
std::string creditRow(const std::string& label, std::string_view name) {
    // Resizing to 42 pads the label so that the name starts at column 43. It would also cut a
    // label longer than 21 characters; the longest one here, Assistant Director, has 18.
    std::string row(21, ' ');
    row += label;
    row.resize(42, ' ');
    row += name;
    row.resize(80, ' ');
    return row;
}

std::string blankRow() { return std::string(80, ' '); }

// The role labels and colours as they roll, group by group.
struct Group {
    const char* label;
    int color;
};
const Group kGroups[] = {
    {"Author", 12},           {"Producers", 11},        {"Director", 10},      {"Assistant Director", 9},
    {"Screen Designers", 13}, {"Screen Advisors", 7},   {"Opening Screen", 6}, {"Instructions", 5},
    {"Kazoot Screen", 4},     {"Credits", 3},           {"Devotions", 2},      {"Music", 13},
    {"Ending Screen", 12},    {"Registration Form", 1},
};

TEST(Credits, ListHasFourteenGroupsWithTheirLabelsColoursAndNameCounts) {
    const std::size_t counts[] = {1, 4, 1, 1, 3, 3, 2, 1, 1, 2, 1, 1, 1, 1};
    const auto groups = creditGroups();
    // Must hold before the loop, which uses the same index into kGroups and counts, both with
    // fourteen entries.
    ASSERT_EQ(groups.size(), 14u);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        EXPECT_EQ(groups[g].label, kGroups[g].label);
        EXPECT_EQ(groups[g].color, kGroups[g].color) << kGroups[g].label;
        EXPECT_EQ(groups[g].names.size(), counts[g]) << kGroups[g].label;
    }
}

TEST(Credits, EveryLabelLengthPutsTheLabelAt22AndTheNameAt43) {
    // Lengths 1-6 take two zone steps, 7-18 one; 0 is a group's further line.
    for (std::size_t length = 0; length <= 18; ++length) {
        // A label starting at column 22 ends at column 27 with six letters and at 28 with seven,
        // which is where the number of zone steps changes. Both sides of that edge have to bring
        // the name to column 43.
        ScriptedConsole s;
        s.console.clearScreen();
        s.console.setColor(lightMagenta, black);
        s.console.setCursor(24, 1);
        const std::string label(length, 'L');
        printCreditLine(s.console, label, "Name");
        // The line is printed with the cursor on row 24 but looked for on row 23: ending it
        // scrolls the screen up by one and puts the cursor back at the start of row 24.
        EXPECT_EQ(screenText(s.console, 23, 1, 80), creditRow(label, "Name")) << "label length " << length;
        // Column 46 is the last letter of Name, so the blanks before the label and between label
        // and name must carry the credit's colour too.
        for (int column = 1; column <= 46; ++column) {
            EXPECT_EQ(attributeAt(s.console, 23, column), attr(lightMagenta, black))
                << "label length " << length << " column " << column;
        }
        EXPECT_EQ(s.console.cursorRow(), 24);
        EXPECT_EQ(s.console.cursorColumn(), 1);
    }
}

TEST(Credits, PromptTakesOnlyReturnOrSpace) {
    ScriptedConsole s;
    s.host.type("xqC");
    s.host.press(kEscape);
    s.host.pressExtended(scan::up);
    s.host.pressExtended(28);  // an extended key whose code is Return's own
    s.host.setIdleLimit(5.0);
    EXPECT_THROW(showCredits(s.console), ScriptExhausted);
    // No keys left means the prompt took the wrong keys and went on waiting, rather than leaving
    // them queued for a later reader.
    EXPECT_EQ(s.host.keysLeft(), 0u);
    EXPECT_EQ(screenText(s.console, 10, 25, 32), "Press Return to see the credits.") << dumpScreen(s.console);
    EXPECT_EQ(screenText(s.console, 11, 25, 25), "Press Space Bar to go on.");
    EXPECT_EQ(attributeAt(s.console, 10, 25), attr(lightGrey, black));
    // Row 23 from column 32 is where the title first appears once the roll starts.
    EXPECT_EQ(screenText(s.console, 23, 32, 14), std::string(14, ' ')) << "the roll has not begun";
}

// Run the readable roll and stop it `seconds` after Return, in the middle of a pause.
void rollFor(ScriptedConsole& s, double seconds) {
    s.host.press(kReturn);
    // With no key after Return, the pauses run on the scripted clock until this limit is passed,
    // and the exception then ends the roll from inside a pause.
    s.host.setIdleLimit(seconds);
    EXPECT_THROW(showCredits(s.console), ScriptExhausted);
}

TEST(Credits, TitleRisesOneRowPerLineWithRowTwentyFiveBlank) {
    struct Line {
        int row;
        const char* label;  // "" on a group's further line
        int color;
    };
    struct Case {
        const char* when;
        int pauses;  // pauses passed before the stop
        int titleRow;
        std::vector<Line> lines;  // every other row of 1-24 is blank
    };
    const Case cases[] = {
        {"before the first pause ends", 0, 23, {}},
        {"after three blank lines", 3, 20, {}},
        {"at the Author line", 4, 19, {{23, "Author", 12}}},
        {"after two blank lines, at the Producers line", 7, 16, {{20, "Author", 12}, {23, "Producers", 11}}},
        {"at the second producer", 8, 15, {{19, "Author", 12}, {22, "Producers", 11}, {23, "", 11}}},
    };
    for (const Case& c : cases) {
        ScriptedConsole s;
        // A pause lasts half a second and the extra quarter lands in the middle of the next one.
        // Four pauses passed gives 2.25 seconds, halfway through the fifth, so small timing
        // differences cannot move the stop to another line.
        rollFor(s, 0.5 * c.pauses + 0.25);
        std::vector<std::string> expected(26, blankRow());  // by row, 1-25
        // 31 blanks, 14 letters and 35 blanks make 80 columns, with the title starting at column
        // 32.
        expected[c.titleRow] = std::string(31, ' ') + "KAZOOT CREDITS" + std::string(35, ' ');
        for (const Line& line : c.lines) {
            const std::string text = screenText(s.console, line.row, 43, 38);
            // The name is taken from the screen itself, so this test checks position and layout,
            // not who is listed. For a blank field find_last_not_of gives npos, which wraps to 0
            // when one is added and leaves an empty name; the next check then reports it.
            expected[line.row] = creditRow(line.label, text.substr(0, text.find_last_not_of(' ') + 1));
            EXPECT_NE(text[0], ' ') << c.when << ": a name at column 43 of row " << line.row;
            EXPECT_EQ(attributeAt(s.console, line.row, 43), attr(line.color, 0)) << c.when << " row " << line.row;
        }
        for (int row = 1; row <= 25; ++row) {
            EXPECT_EQ(screenText(s.console, row, 1, 80), expected[row])
                << c.when << " row " << row << dumpScreen(s.console);
        }
        EXPECT_EQ(attributeAt(s.console, c.titleRow, 32), attr(yellow, black)) << c.when;
        // Row 25 keeps its white on black throughout, which shows that the coloured lines scroll
        // above it without touching it.
        EXPECT_EQ(attributeAt(s.console, 25, 1), attr(white, black)) << c.when;
        EXPECT_EQ(s.console.cursorRow(), 24) << c.when;
    }
}

TEST(Credits, ReadableRollEndsWithTheLastEightGroupsInPlace) {
    ScriptedConsole s;
    s.host.press(kReturn);
    showCredits(s.console);
    const auto groups = creditGroups();
    auto first = [&](std::size_t g) { return groups[g].names[0]; };

    // Bottom up: the last two lines are blank, then the groups with two blank
    // lines between them; the Opening Screen has scrolled away.
    std::vector<std::string> expected(26, blankRow());  // by row, 1-25
    // The spacing can be followed upwards from Registration Form on row 22: two blank rows between
    // groups put Ending Screen on 19 and Music on 16. Credits has two names and so fills rows 9
    // and 10.
    expected[3] = creditRow("Instructions", first(7));
    expected[6] = creditRow("Kazoot Screen", first(8));
    expected[9] = creditRow("Credits", first(9));
    expected[10] = creditRow("", groups[9].names[1]);
    expected[13] = creditRow("Devotions", first(10));
    expected[16] = creditRow("Music", first(11));
    expected[19] = creditRow("Ending Screen", first(12));
    expected[22] = creditRow("Registration Form", first(13));
    // Zero marks a row without a credit, whose colour is not checked; no group uses colour 0. The
    // entries after row 22 are left out and are therefore zero.
    const int colorOfRow[26] = {0, 0, 0, 5, 0, 0, 4, 0, 0, 3, 3, 0, 0, 2, 0, 0, 13, 0, 0, 12, 0, 0, 1};  // by row
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(screenText(s.console, row, 1, 80), expected[row]) << "row " << row << dumpScreen(s.console);
        if (colorOfRow[row] != 0) {
            EXPECT_EQ(attributeAt(s.console, row, 22), attr(colorOfRow[row], 0)) << "row " << row;
            EXPECT_EQ(attributeAt(s.console, row, 43), attr(colorOfRow[row], 0)) << "row " << row;
        }
    }
    EXPECT_EQ(attributeAt(s.console, 25, 80), attr(white, black));
    EXPECT_EQ(s.console.cursorRow(), 24);
    EXPECT_EQ(s.console.cursorColumn(), 1);
    // The colour of the last group, 1, is still set when the roll returns, so whatever prints next
    // has to choose its own.
    EXPECT_EQ(s.console.foreground(), 1);
}

TEST(Credits, RollPausesFiftyFourTimesAtThePaceChosen) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, HostKey>> keys;  // after the choice, at these times
        HostKey choice;
        double minSeconds;
        double maxSeconds;
    };
    const Case cases[] = {
        {"Return: 54 half-second pauses", {}, kReturn, 26.99, 27.1},
        {"Space: almost at once", {}, kSpace, 0.0, 0.1},
        // Escape cuts the pause under way short; the roll goes on to its end.
        {"Escape in the tenth pause", {{4.75, kEscape}}, kReturn, 26.7, 26.8},
        {"other keys are swallowed",
         {{3.1, HostKey{false, 'x'}}, {5.2, HostKey{true, scan::down}}},
         kReturn,
         26.99,
         27.1},
    };
    for (const Case& c : cases) {
        ScriptedConsole s;
        s.host.press(c.choice);
        for (const auto& [at, key] : c.keys) s.host.pressAt(at, key);
        showCredits(s.console);
        EXPECT_GE(s.host.now(), c.minSeconds) << c.name;
        EXPECT_LE(s.host.now(), c.maxSeconds) << c.name;
        // Keys struck during the roll must be used up by it, or they would reach the next screen
        // as answers.
        EXPECT_EQ(s.host.keysLeft(), 0u) << c.name;
        EXPECT_EQ(screenText(s.console, 22, 22, 17), "Registration Form") << c.name << dumpScreen(s.console);
    }
}

}  // namespace
}  // namespace kazoot
