/*
 * Checks the tables that turn a key with its modifiers into the code a PC program expects. pcKey
 * takes a named key such as F1 or Up, and pcAltKey takes the character struck together with Alt.
 * Both return an optional HostKey, which is empty when the PC has no code for the combination. The
 * functions need no console or clock, so each test is a plain table and a loop.
 */
#include <gtest/gtest.h>

#include <optional>

#include "console/pc_keys.h"

namespace kazoot {
namespace {

// Only the named modifier is set, and the others keep their defaults.
constexpr PcModifiers kShift{.shift = true};
constexpr PcModifiers kCtrl{.ctrl = true};
constexpr PcModifiers kAlt{.alt = true};

// The enhanced keyboard's BIOS codes: an extended key is NUL and one of these.
TEST(PcKeys, NamedKeysWithTheirShiftKeysGiveTheBiosCodes) {
    struct Case {
        const char* name;
        PcKeyName key;
        PcModifiers modifiers;
        HostKey expected;
    };
    // F1 to F10 run in unbroken blocks, so F10 is nine above F1 in each: 59 and 68 alone, 104 and
    // 113 with Alt. F11 and F12 have their own codes, starting at 133. Some keys ignore Shift, and
    // Shift+Up gives the same 72 as Up. With several modifiers held, Alt counts before Ctrl and
    // Ctrl before Shift.
    const Case cases[] = {
        {"F1", PcKeyName::f1, {}, {true, 59}},
        {"Shift+F1", PcKeyName::f1, kShift, {true, 84}},
        {"Ctrl+F1", PcKeyName::f1, kCtrl, {true, 94}},
        {"Alt+F1", PcKeyName::f1, kAlt, {true, 104}},
        {"F10", PcKeyName::f10, {}, {true, 68}},
        {"Alt+F10", PcKeyName::f10, kAlt, {true, 113}},
        {"F11", PcKeyName::f11, {}, {true, 133}},
        {"F12", PcKeyName::f12, {}, {true, 134}},
        {"Shift+F12", PcKeyName::f12, kShift, {true, 136}},
        {"Ctrl+F11", PcKeyName::f11, kCtrl, {true, 137}},
        {"Alt+F12", PcKeyName::f12, kAlt, {true, 140}},
        {"Up", PcKeyName::up, {}, {true, scan::up}},
        {"Shift+Up is Up", PcKeyName::up, kShift, {true, 72}},
        {"Ctrl+Up", PcKeyName::up, kCtrl, {true, 141}},
        {"Alt+Down", PcKeyName::down, kAlt, {true, 160}},
        {"Ctrl+Left", PcKeyName::left, kCtrl, {true, 115}},
        {"Ctrl+Right", PcKeyName::right, kCtrl, {true, 116}},
        {"Ctrl+Home", PcKeyName::home, kCtrl, {true, 119}},
        {"Ctrl+End", PcKeyName::end, kCtrl, {true, 117}},
        {"Ctrl+Page Up", PcKeyName::pageUp, kCtrl, {true, 132}},
        {"Ctrl+Page Down", PcKeyName::pageDown, kCtrl, {true, 118}},
        {"Shift+Delete is Delete", PcKeyName::del, kShift, {true, 83}},
        {"Alt+Insert", PcKeyName::insert, kAlt, {true, 162}},
        {"Tab is the ordinary code 9", PcKeyName::tab, {}, {false, 9}},
        {"Shift+Tab", PcKeyName::tab, kShift, {true, 15}},
        {"Ctrl+Tab", PcKeyName::tab, kCtrl, {true, 148}},
        {"Alt wins over Ctrl", PcKeyName::f1, {.ctrl = true, .alt = true}, {true, 104}},
        {"Ctrl wins over Shift", PcKeyName::f1, {.shift = true, .ctrl = true}, {true, 94}},
    };
    for (const Case& c : cases) {
        const std::optional<HostKey> key = pcKey(c.key, c.modifiers);
        // This has to stop the test, because the lines below read through the optional, which must
        // not be done when it is empty.
        ASSERT_TRUE(key.has_value()) << c.name;
        EXPECT_EQ(key->extended, c.expected.extended) << c.name;
        EXPECT_EQ(key->code, c.expected.code) << c.name;
    }
}

TEST(PcKeys, AltWithALetterOrDigitGivesItsScanCode) {
    struct Case {
        char32_t character;
        std::optional<std::uint8_t> code;  // nothing: no PC key
    };
    // The codes follow the places of the keys, not the alphabet: q is 16, a is 30 and z is 44.
    // Capital and small letters share a code. In the digit row 0 comes after 9, so 1 is 120, 9 is
    // 128 and 0 is 129. Shifted signs, the blank and letters with accents have no code.
    const Case cases[] = {
        {U'q', 16},           {U'Q', 16},
        {U'a', 30},           {U'l', 38},
        {U'm', 50},           {U'z', 44},
        {U'1', 120},          {U'9', 128},
        {U'0', 129},          {U'-', 130},
        {U'=', 131},          {U'!', std::nullopt},
        {U' ', std::nullopt}, {U'\u00e9', std::nullopt},
        {U'@', std::nullopt}, {U'[', std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<HostKey> key = pcAltKey(c.character);
        // As a number the character can be printed in hexadecimal, so a failure names it even when
        // it cannot be shown as text.
        const auto shown = static_cast<std::uint32_t>(c.character);
        // A code in the table always stands for an extended key, and no code means that the result
        // must be empty, not a key with code 0.
        const std::optional<HostKey> expected =
            c.code ? std::optional<HostKey>(HostKey{true, *c.code}) : std::optional<HostKey>();
        EXPECT_TRUE(key == expected) << "U+" << std::hex << shown;
    }
}

}  // namespace
}  // namespace kazoot
