#pragma once

#include <cstdint>
#include <optional>

#include "console/host.h"

namespace kazoot {

// The PC keyboard's scan codes that the game and its hosts name: an extended
// key reaches the game as NUL and one of these (see HostKey).
namespace scan {
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t pageUp = 73;
inline constexpr std::uint8_t pageDown = 81;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;  // Delete
inline constexpr std::uint8_t shiftTab = 15;
inline constexpr std::uint8_t f1 = 59;  // F1-F10 are 59-68
inline constexpr std::uint8_t f11 = 133;
inline constexpr std::uint8_t f12 = 134;
}  // namespace scan

// The ordinary keys that arrive as control codes.
namespace ascii {
inline constexpr std::uint8_t backspace = 8;
inline constexpr std::uint8_t tab = 9;
inline constexpr std::uint8_t enter = 13;  // Return
inline constexpr std::uint8_t escape = 27;
}  // namespace ascii

// The ordinary key that gives the character `c` (its ASCII code).
constexpr HostKey ordinaryKey(char c) { return HostKey{false, static_cast<std::uint8_t>(c)}; }

// The extended key of a scan code.
constexpr HostKey extendedKey(std::uint8_t scanCode) { return HostKey{true, scanCode}; }

// A key of a PC keyboard that is neither a typed character nor a control
// code, as a host sees it before it becomes the PC's key.
enum class PcKeyName {
    up,
    down,
    left,
    right,
    home,
    end,
    pageUp,
    pageDown,
    insert,
    del,
    tab,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,  // keep F1-F12 in order
};

// The shift keys held with a key.
struct PcModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The key the PC's keyboard gives for `name` with `modifiers`, as its BIOS
// reports it (the enhanced keyboard: Alt wins over Ctrl, Ctrl over Shift;
// Shift leaves the grey editing keys and the arrows as they are).
std::optional<HostKey> pcKey(PcKeyName name, PcModifiers modifiers = {});

// The PC key for Alt held with an ASCII letter or digit (its Alt scan code);
// nothing for other characters.
std::optional<HostKey> pcAltKey(char32_t character);

// The PC key for a typed character (a Unicode code point), if it has one:
// Return as CR or LF is 13, DEL is Backspace (8), other ASCII its own code,
// glyphs of code page 437 their code. NUL (Ctrl+Space), glyphs the PC set
// lacks, and glyphs whose code is that of Backspace, Return or Escape (they
// would act as those keys) give nothing.
std::optional<HostKey> pcTypedKey(char32_t character);

}  // namespace kazoot
