/*
 * Tests a one-line text field editor at two levels. The first test feeds single keys to editorKey,
 * which takes a field and returns the changed field together with what to show, so no console is
 * needed. The others run editLine on a scripted console and compare the caller's string, the
 * screen cells and the bells. Both tables cover overwriting, inserting, deleting and the limits of
 * a field, while the last test adds what Return does to the screen and the cursor.
 */
#include <gtest/gtest.h>

#include "console/pc_colors.h"
#include "console/pc_keys.h"
#include "flow/line_editor.h"
#include "support/keys.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using namespace test;

constexpr int kRow = 10;
// The low byte of a cell is its character and the high byte its colours, so this is 0x122E: a dot
// with attribute 0x12. The shift binds tighter than the OR, so no parentheses are needed.
constexpr Cell kBackground = '.' | 0x12 << 8;

// A screen of dots with the cursor at the start of a field, in the field's colours.
void prepare(Console& console, int column) {
    // Every cell gets a dot first, so that a blank the editor writes can be told from a cell it
    // never touched.
    for (int k = 0; k < kCellCount; ++k) console.setCellAt(k, kBackground);
    console.setColor(white, blue);
    console.setCursor(kRow, column);
}

// A field holding `text` with the next key acting at `position`.
EditorField fieldOf(std::string text, std::size_t position, bool insertMode = false, std::size_t maxLength = 4) {
    // The order here is that of EditorField, with maxLength before position, and not that of the
    // parameters above. Positions count from 1: in "abc", 4 is the place just past the end, where
    // a typed letter is appended.
    return {std::move(text), maxLength, position, insertMode};
}

TEST(EditorKey, EachKeyChangesTheFieldAndSaysWhatToShow) {
    struct Case {
        const char* name;
        EditorField before;
        std::string key;
        // Members of EditorKey that a row doesn't name keep their defaults, so a row also asserts
        // what must not happen: one without .beep expects silence, and one without .echo expects
        // nothing to be drawn.
        EditorKey expected;
    };
    // An insert of "x" at position 2 of "abc" gives "axbc" and position 3; the echo is "xbc",
    // because everything from the cursor on has shifted. Backspace at position 3 of "abc" removes
    // the b: step back one column, echo the remaining "c", then blank the cell where the old last
    // letter stood. With the maximum of 4 used here, position 5 is past the end of a full field,
    // so overwriting there is refused, while at 4 it replaces the last letter.
    const Case cases[] = {
        {"a letter appends", fieldOf("ab", 3), "c", {.field = fieldOf("abc", 4), .echo = "c"}},
        {"a letter overwrites", fieldOf("abc", 2), "x", {.field = fieldOf("axc", 3), .echo = "x"}},
        {"a letter inserts and shows the rest pushed right",
         fieldOf("abc", 2, true),
         "x",
         {.field = fieldOf("axbc", 3, true), .echo = "xbc"}},
        {"a full field refuses an insert",
         fieldOf("abcd", 2, true),
         "x",
         {.field = fieldOf("abcd", 2, true), .beep = true}},
        {"overwriting past the end of a full field is refused",
         fieldOf("abcd", 5),
         "x",
         {.field = fieldOf("abcd", 5), .beep = true}},
        {"overwriting the last character of a full field is not",
         fieldOf("abcd", 4),
         "x",
         {.field = fieldOf("abcx", 5), .echo = "x"}},
        {"Backspace closes the gap from one column back",
         fieldOf("abc", 3),
         "\b",
         {.field = fieldOf("ac", 2), .stepBack = true, .echo = "c", .blankAfter = true}},
        {"Backspace at the end",
         fieldOf("abc", 4),
         "\b",
         {.field = fieldOf("ab", 3), .stepBack = true, .blankAfter = true}},
        {"Backspace at the first position does nothing", fieldOf("abc", 1), "\b", {.field = fieldOf("abc", 1)}},
        {"Delete closes the gap at the cursor",
         fieldOf("abc", 1),
         extended(scan::del),
         {.field = fieldOf("bc", 1), .echo = "bc", .blankAfter = true}},
        {"Delete past the end does nothing", fieldOf("abc", 4), extended(scan::del), {.field = fieldOf("abc", 4)}},
        {"Insert switches to inserting", fieldOf("ab", 1), extended(scan::insert), {.field = fieldOf("ab", 1, true)}},
        {"and back to overwriting", fieldOf("ab", 1, true), extended(scan::insert), {.field = fieldOf("ab", 1)}},
        {"Right moves one on", fieldOf("ab", 2), extended(scan::right), {.field = fieldOf("ab", 3)}},
        {"Right stops one past the end", fieldOf("ab", 3), extended(scan::right), {.field = fieldOf("ab", 3)}},
        {"Left moves one back", fieldOf("ab", 2), extended(scan::left), {.field = fieldOf("ab", 1)}},
        {"Left stops at the first", fieldOf("ab", 1), extended(scan::left), {.field = fieldOf("ab", 1)}},
        {"other extended keys do nothing", fieldOf("ab", 2), extended(scan::home), {.field = fieldOf("ab", 2)}},
        {"capital M is a letter, not Right", fieldOf("ab", 1), "M", {.field = fieldOf("Mb", 2), .echo = "M"}},
        {"Escape is a character", fieldOf("", 1), "\x1b", {.field = fieldOf("\x1b", 2), .echo = "\x1b"}},
        {"a tab is not taken", fieldOf("ab", 3), "\t", {.field = fieldOf("ab", 3)}},
        {"a cursor move is not taken", fieldOf("ab", 3), "\x1d", {.field = fieldOf("ab", 3)}},
        // The codes that act when printed are never taken, up to each end of their ranges; their neighbours are.
        {"the bell code is not taken", fieldOf("ab", 3), "\x07", {.field = fieldOf("ab", 3)}},
        {"a form feed is not taken", fieldOf("ab", 3), "\x0c", {.field = fieldOf("ab", 3)}},
        {"cursor right, the first move, is not taken", fieldOf("ab", 3), "\x1c", {.field = fieldOf("ab", 3)}},
        {"cursor down, the last move, is not taken", fieldOf("ab", 3), "\x1f", {.field = fieldOf("ab", 3)}},
        {"code 14 is a character", fieldOf("ab", 3), "\x0e", {.field = fieldOf("ab\x0e", 4), .echo = "\x0e"}},
        {"a lone NUL does nothing", fieldOf("ab", 3), std::string(1, '\0'), {.field = fieldOf("ab", 3)}},
        {"Return ends the field as it stands",
         fieldOf("ab", 1, true),
         "\r",
         {.field = fieldOf("ab", 1, true), .done = true}},
    };
    for (const Case& c : cases) {
        const EditorKey step = editorKey(c.before, keyOf(c.key));
        // The three fields are compared one by one before the whole step, so that a failure names
        // the part that differs; the last check alone would also catch wrong drawing flags.
        EXPECT_EQ(step.field.text, c.expected.field.text) << c.name;
        EXPECT_EQ(step.field.position, c.expected.field.position) << c.name;
        EXPECT_EQ(step.field.insertMode, c.expected.field.insertMode) << c.name;
        EXPECT_TRUE(step == c.expected) << c.name << ": echo \"" << step.echo << "\", step back " << step.stepBack
                                        << ", blank after " << step.blankAfter << ", beep " << step.beep;
    }
}

struct EditCase {
    const char* name;
    // The expected cells are this number plus one long, so a row also shows what happens to the
    // cell just beyond the field.
    int maxLength;
    Keys keys;
    std::string text;   // the text when the keys have been handled
    std::string cells;  // the field's cells and the one after it, '.' untouched
    std::size_t beeps;
};

TEST(EditLine, KeysEditTheTextAndTheFieldCellsAsTheyCome) {
    // No row contains Return, so these are the cells as the keys leave them, before any final
    // redraw. A key that acts just past the last character without writing a letter there leaves a
    // blank in place of the dot. That is why "abc" alone ends in dots, but "abc" followed by Left
    // has one blank after it, and Backspace at the end leaves two. The split literal keeps the b
    // from being read as another hex digit of \x07.
    const EditCase cases[] = {
        {"typing appends", 10, typed("abc"), "abc", "abc........", 0},
        {"overwrite replaces", 10, typed("abc") + kLeft + kLeft + typed("x"), "axc", "axc .......", 0},
        {"insert pushes the rest right", 10, typed("abc") + times(3, kLeft) + kInsert + typed("x"), "xabc",
         "xabc.......", 0},
        {"Insert twice is overwrite again", 10, typed("abc") + times(3, kLeft) + kInsert + kInsert + typed("x"), "xbc",
         "xbc .......", 0},
        {"a full field refuses an insert", 10, typed("abcdefghij") + kLeft + kLeft + kInsert + typed("x"), "abcdefghij",
         "abcdefghij ", 1},
        {"overwrite past the end beeps", 2, typed("123"), "12", "12 ", 1},
        {"backspace at the first position does nothing", 10, typed("ab") + kLeft + kLeft + kBackspace, "ab",
         "ab ........", 0},
        {"backspace closes the gap", 10, typed("abc") + kLeft + kBackspace, "ac", "ac  .......", 0},
        {"backspace at the end", 10, typed("abc") + kBackspace, "ab", "ab  .......", 0},
        {"delete closes the gap", 10, typed("abc") + times(3, kLeft) + kDelete, "bc", "bc  .......", 0},
        {"delete past the end does nothing", 10, typed("ab") + kDelete, "ab", "ab ........", 0},
        {"right stops one past the last character", 10, typed("ab") + kLeft + kLeft + times(5, kRight) + typed("x"),
         "abx", "abx........", 0},
        {"left stops at the first", 10, typed("ab") + times(5, kLeft) + typed("x"), "xb", "xb ........", 0},
        {"other extended keys do nothing", 10, typed("a") + kHome + kPageDown + kUp, "a", "a .........", 0},
        {"capital H K M P are letters here", 10, typed("HKMP"), "HKMP", "HKMP.......", 0},
        {"Escape is a character", 10, Keys{kEscape}, "\x1b", "\x1b..........", 0},
        {"codes that printing acts on are not taken", 10,
         typed("a\t\x0c\x0b\x1d\x07"
               "b"),
         "ab", "ab.........", 0},
        {"a lone NUL key does nothing", 10, typed("a") + HostKey{false, 0}, "a", "a .........", 0},
    };
    for (const EditCase& c : cases) {
        ScriptedConsole s;
        // With no Return in the script, editLine would go on waiting for keys; the idle limit ends
        // the wait with ScriptExhausted once the keys are used up.
        s.host.setIdleLimit(1.0);
        prepare(s.console, 42);
        pressAll(s.host, c.keys);
        // A non-empty start shows that the old contents of the string don't survive into the
        // edited text.
        std::string text = "left over";
        // The string is examined although editLine left by an exception, so the editor must update
        // it key by key and not just when it returns.
        EXPECT_THROW(editLine(s.console, text, c.maxLength), ScriptExhausted) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(screenText(s.console, kRow, 42, c.maxLength + 1), c.cells) << c.name;
        EXPECT_EQ(s.host.bells().size(), c.beeps) << c.name;
        // The top left corner is far from the field on row 10, so a dot there shows that the
        // editor neither cleared nor scrolled the screen.
        EXPECT_EQ(s.console.cell(1, 1), kBackground) << c.name << dumpScreen(s.console);
    }
}

TEST(EditLine, ReturnRedrawsTheFieldToItsWidthAndEndsTheLine) {
    struct Case {
        const char* name;
        int column, maxLength;
        Keys keys;
        std::string text;
        std::string cells;  // the field and the cell after it
    };
    // In the first row ten blanks replace the ten dots of the field, and the dot after them is
    // untouched. In the count field the third cell is blank though the field is two wide, because
    // the refused digit was typed with the cursor already past the end.
    const Case cases[] = {
        {
            "Return at once clears the field",
            42,
            10,
            Keys{},
            "",
            "          .",
        },
        {"text then blanks", 42, 10, typed("abc") + kLeft + kLeft, "abc", "abc       ."},
        {"count field after a refused third digit", 51, 2, typed("123"), "12", "12 "},
        {"inserted text", 43, 10, typed("ab") + kLeft + kLeft + kInsert + typed("xy"), "xyab", "xyab      ."},
    };
    for (const Case& c : cases) {
        ScriptedConsole s;
        prepare(s.console, c.column);
        // Return is added to each row's keys, so here editLine comes back normally and needs no
        // idle limit.
        pressAll(s.host, c.keys + kReturn);
        std::string text = "left over";
        editLine(s.console, text, c.maxLength);
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(screenText(s.console, kRow, c.column, c.maxLength + 1), c.cells) << c.name;
        // The blanks that fill the field must carry its colours as well, so each of its columns is
        // checked and not just those with text.
        for (int column = c.column; column < c.column + c.maxLength; ++column) {
            EXPECT_EQ(attributeAt(s.console, kRow, column), attr(white, blue)) << c.name << ", column " << column;
        }
        // Return also ends the line on the screen: the cursor goes to column 1 of the next row,
        // wherever in the field it stood.
        EXPECT_EQ(s.console.cursorRow(), kRow + 1) << c.name;
        EXPECT_EQ(s.console.cursorColumn(), 1) << c.name;
    }
}

}  // namespace
}  // namespace kazoot
