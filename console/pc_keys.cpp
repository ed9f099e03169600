#include "console/pc_keys.h"

#include <array>
#include <cstddef>

#include "console/cp437.h"

namespace kazoot {

namespace {

// One row of the keyboard's scan codes for a key: alone, with Shift, with
// Ctrl, with Alt (the enhanced keyboard's BIOS codes; 0 where there is none).
struct ScanRow {
    std::uint8_t plain, shift, ctrl, alt;
};

// In the order of PcKeyName.
constexpr std::array<ScanRow, 23> kScanRows = {{
    {72, 72, 141, 152},    // Up
    {80, 80, 145, 160},    // Down
    {75, 75, 115, 155},    // Left
    {77, 77, 116, 157},    // Right
    {71, 71, 119, 151},    // Home
    {79, 79, 117, 159},    // End
    {73, 73, 132, 153},    // Page Up
    {81, 81, 118, 161},    // Page Down
    {82, 82, 146, 162},    // Insert
    {83, 83, 147, 163},    // Delete
    {0, 15, 148, 165},     // Tab: alone it is the ordinary code 9
    {59, 84, 94, 104},     // F1
    {60, 85, 95, 105},     // F2
    {61, 86, 96, 106},     // F3
    {62, 87, 97, 107},     // F4
    {63, 88, 98, 108},     // F5
    {64, 89, 99, 109},     // F6
    {65, 90, 100, 110},    // F7
    {66, 91, 101, 111},    // F8
    {67, 92, 102, 112},    // F9
    {68, 93, 103, 113},    // F10
    {133, 135, 137, 139},  // F11
    {134, 136, 138, 140},  // F12
}};

// Alt with a letter: the scan code of the letter's key, A to Z.
constexpr std::array<std::uint8_t, 26> kAltLetters = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A-M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N-Z
};

}  // namespace

// The PC's key for a named key with its shift keys.
std::optional<HostKey> pcKey(PcKeyName name, PcModifiers modifiers) {
    const ScanRow& row = kScanRows[static_cast<std::size_t>(name)];
    const std::uint8_t code = modifiers.alt     ? row.alt
                              : modifiers.ctrl  ? row.ctrl
                              : modifiers.shift ? row.shift
                                                : row.plain;
    if (name == PcKeyName::tab && code == 0) return HostKey{false, ascii::tab};
    if (code == 0) return std::nullopt;
    return HostKey{true, code};
}

// Alt with a letter or a digit, as the PC reports it.
std::optional<HostKey> pcAltKey(char32_t character) {
    if (character >= U'a' && character <= U'z') return HostKey{true, kAltLetters[character - U'a']};
    if (character >= U'A' && character <= U'Z') return HostKey{true, kAltLetters[character - U'A']};
    if (character >= U'1' && character <= U'9')
        return HostKey{true, static_cast<std::uint8_t>(120 + (character - U'1'))};
    if (character == U'0') return HostKey{true, 129};
    if (character == U'-') return HostKey{true, 130};
    if (character == U'=') return HostKey{true, 131};
    return std::nullopt;
}

// The PC key for a typed character.
std::optional<HostKey> pcTypedKey(char32_t character) {
    if (character == U'\r' || character == U'\n') return HostKey{false, ascii::enter};
    if (character == 0x7F) return HostKey{false, ascii::backspace};  // what most terminals send for Backspace
    if (character == 0) return std::nullopt;                         // Ctrl+Space: no PC key gives an ordinary code 0
    if (character < 0x80) return HostKey{false, static_cast<std::uint8_t>(character)};
    const auto code = unicodeToCp437(character);
    if (!code || *code == ascii::backspace || *code == ascii::enter || *code == ascii::escape) return std::nullopt;
    return HostKey{false, *code};
}

}  // namespace kazoot
