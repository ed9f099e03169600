#include "hosts/terminal/terminal_keys.h"

#include <curses.h>

#include <array>

#include "console/cp437.h"

namespace kazoot {

namespace {

// Curses keys with the PC scan code of the key they stand for.
struct ScanKey {
    int keyCode;
    std::uint8_t scanCode;
};

constexpr std::array<ScanKey, 18> kScanKeys = {{
    {KEY_UP, 72},      // Up arrow
    {KEY_DOWN, 80},    // Down arrow
    {KEY_LEFT, 75},    // Left arrow
    {KEY_RIGHT, 77},   // Right arrow
    {KEY_HOME, 71},    // Home
    {KEY_END, 79},     // End
    {KEY_PPAGE, 73},   // Page Up
    {KEY_NPAGE, 81},   // Page Down
    {KEY_IC, 82},      // Insert
    {KEY_DC, 83},      // Delete
    {KEY_A1, 71},      // keypad 7 is Home
    {KEY_A3, 73},      // keypad 9 is Page Up
    {KEY_C1, 79},      // keypad 1 is End
    {KEY_C3, 81},      // keypad 3 is Page Down
    {KEY_FIND, 71},    // xterm's name for the editing-pad Home (ESC [1~)
    {KEY_SELECT, 79},  // xterm's name for the editing-pad End (ESC [4~)
    {KEY_BEG, 71},     // Begin, sent by some keypads for Home
    {KEY_LL, 79},      // home-down, an old name for End
}};

constexpr std::uint8_t kReturn = 13;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint32_t kLineFeed = 10;
constexpr std::uint32_t kDelete = 127;  // what most terminals send for Backspace

constexpr std::array<ExtraKeySequence, 17> kExtraSequences = {{
    {"\033[1~", KEY_HOME},  // VT220 editing pad
    {"\033[7~", KEY_HOME},  // rxvt
    {"\033[H", KEY_HOME},   // xterm, normal cursor mode
    {"\033OH", KEY_HOME},   // xterm, application cursor mode
    {"\033[4~", KEY_END},
    {"\033[8~", KEY_END},
    {"\033[F", KEY_END},
    {"\033OF", KEY_END},
    {"\033[A", KEY_UP},  // arrows from a terminal that ignores the keypad mode curses asks for
    {"\033[B", KEY_DOWN},
    {"\033[C", KEY_RIGHT},
    {"\033[D", KEY_LEFT},
    {"\033OA", KEY_UP},  // and from one that stays in it
    {"\033OB", KEY_DOWN},
    {"\033OC", KEY_RIGHT},
    {"\033OD", KEY_LEFT},
    {nullptr, 0},
}};

}  // namespace

// The PC key for what curses read, if the game has a use for it.
std::optional<HostKey> hostKeyFromCurses(bool isKeyCode, std::uint32_t value) {
    if (isKeyCode) {
        const int keyCode = static_cast<int>(value);
        for (const ScanKey& key : kScanKeys) {
            if (key.keyCode == keyCode) return HostKey{true, key.scanCode};
        }
        if (keyCode == KEY_ENTER) return HostKey{false, kReturn};
        if (keyCode == KEY_BACKSPACE) return HostKey{false, kBackspace};
        return std::nullopt;
    }
    if (value == '\r' || value == kLineFeed) return HostKey{false, kReturn};
    if (value == kDelete) return HostKey{false, kBackspace};
    if (value == 0) return std::nullopt;  // Ctrl+Space: no PC key gives an ordinary code 0
    if (value < 0x80) return HostKey{false, static_cast<std::uint8_t>(value)};
    // A typed glyph whose code is that of Backspace, Return or Escape (the
    // inverse bullet, the note, the left arrow) would act as that key: drop it.
    const auto code = unicodeToCp437(static_cast<char32_t>(value));
    if (!code || *code == kBackspace || *code == kReturn || *code == kEscape) return std::nullopt;
    return HostKey{false, *code};
}

// The table of raw Home and End sequences.
const ExtraKeySequence* extraKeySequences() { return kExtraSequences.data(); }

}  // namespace kazoot
