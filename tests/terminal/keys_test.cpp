/*
 * Checks hostKeyFromCurses with two tables, one of curses key codes and one of typed characters.
 * Both go through the same function, which is told by a flag how to read the number. A result is
 * an extended key, an ordinary key or nothing, and nothing is as much a tested answer as a key.
 */
#include <curses.h>
#include <gtest/gtest.h>

#include <optional>

#include "hosts/terminal/terminal_keys.h"

namespace kazoot {
namespace {

// One row of a table: the two arguments, the expected key, where nullopt means the input is
// ignored, and a name that failure messages print.
struct KeyCase {
    const char* name;
    bool isKeyCode;
    std::uint32_t value;
    std::optional<HostKey> key;
};

// The flag keeps equal numbers apart: extended(77) is the Right arrow, while ordinary(77) is a
// capital M.
HostKey extended(std::uint8_t scanCode) { return {true, scanCode}; }
HostKey ordinary(std::uint8_t code) { return {false, code}; }

TEST(TerminalKeys, CursesKeysBecomeThePcKeysTheGameReads) {
    const KeyCase cases[] = {
        {"Up", true, KEY_UP, extended(72)},
        {"Down", true, KEY_DOWN, extended(80)},
        {"Left", true, KEY_LEFT, extended(75)},
        {"Right", true, KEY_RIGHT, extended(77)},
        {"Home", true, KEY_HOME, extended(71)},
        {"End", true, KEY_END, extended(79)},
        {"Page Up", true, KEY_PPAGE, extended(73)},
        {"Page Down", true, KEY_NPAGE, extended(81)},
        {"Insert", true, KEY_IC, extended(82)},
        {"Delete", true, KEY_DC, extended(83)},
        {"xterm's Home (Find)", true, KEY_FIND, extended(71)},
        {"xterm's End (Select)", true, KEY_SELECT, extended(79)},
        {"keypad Enter", true, KEY_ENTER, ordinary(13)},
        {"Backspace key", true, KEY_BACKSPACE, ordinary(8)},
        {"F1 means nothing", true, static_cast<std::uint32_t>(KEY_F(1)), std::nullopt},
        {"mouse means nothing", true, KEY_MOUSE, std::nullopt},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(hostKeyFromCurses(c.isKeyCode, c.value), c.key) << c.name;
    }
}

TEST(TerminalKeys, TypedCharactersBecomeTheirOrdinaryCodes) {
    // Control characters and glyphs can share a PC code. The note glyph U+266A sits at code 13 in
    // code page 437, so a plain table lookup would turn it into Return; the bullet at 8 and the
    // left arrow at 27 raise the same problem. The house goes the other way: its code 127 must
    // stay, although a typed 127 becomes 8.
    const KeyCase cases[] = {
        {"Return (carriage return)", false, '\r', ordinary(13)},
        {"Return sent as line feed", false, '\n', ordinary(13)},
        {"Backspace sent as DEL", false, 127, ordinary(8)},
        {"Backspace sent as Ctrl+H", false, 8, ordinary(8)},
        {"Escape", false, 27, ordinary(27)},
        {"Space", false, ' ', ordinary(32)},
        {"capital M is not the Right arrow", false, 'M', ordinary(77)},
        {"lower case q", false, 'q', ordinary('q')},
        {"e acute is code 130", false, 0xE9, ordinary(130)},
        {"pound sign is code 156", false, 0xA3, ordinary(156)},
        {"full block is code 219", false, 0x2588, ordinary(219)},
        {"euro sign has no code", false, 0x20AC, std::nullopt},
        {"a note glyph must not act as Return", false, 0x266A, std::nullopt},
        {"an inverse bullet must not act as Backspace", false, 0x25D8, std::nullopt},
        {"a left arrow glyph must not act as Escape", false, 0x2190, std::nullopt},
        {"a heart is code 3", false, 0x2665, ordinary(3)},
        {"a right pointer is code 16", false, 0x25BA, ordinary(16)},
        {"the house is code 127, not Backspace", false, 0x2302, ordinary(127)},
        {"Ctrl+Space", false, 0, std::nullopt},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(hostKeyFromCurses(c.isKeyCode, c.value), c.key) << c.name;
    }
}

}  // namespace
}  // namespace kazoot
