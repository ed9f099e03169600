#include "hosts/terminal/terminal_keys.h"

#include <curses.h>

#include <array>
#include <string>

#include "console/pc_keys.h"

namespace kazoot {

namespace {

// A terminfo key capability with the PC key it stands for.
struct DescribedKey {
    const char* capability;
    std::optional<HostKey> key;
};

HostKey named(PcKeyName name, PcModifiers modifiers = {}) { return *pcKey(name, modifiers); }

const std::array<DescribedKey, 29> kDescribedKeys = {{
    {"kcuu1", named(PcKeyName::up)},
    {"kcud1", named(PcKeyName::down)},
    {"kcub1", named(PcKeyName::left)},
    {"kcuf1", named(PcKeyName::right)},
    {"khome", named(PcKeyName::home)},
    {"kend", named(PcKeyName::end)},
    {"kpp", named(PcKeyName::pageUp)},
    {"knp", named(PcKeyName::pageDown)},
    {"kich1", named(PcKeyName::insert)},
    {"kdch1", named(PcKeyName::del)},
    {"kcbt", named(PcKeyName::tab, PcModifiers{true})},  // Shift+Tab (ESC Tab on the Linux console)
    {"ka1", named(PcKeyName::home)},                     // the keypad's corners: 7 is Home
    {"ka3", named(PcKeyName::pageUp)},                   // 9 is Page Up
    {"kc1", named(PcKeyName::end)},                      // 1 is End
    {"kc3", named(PcKeyName::pageDown)},                 // 3 is Page Down
    {"kent", HostKey{false, ascii::enter}},              // the keypad's Enter
    {"kf1", named(PcKeyName::f1)},
    {"kf2", named(PcKeyName::f2)},
    {"kf3", named(PcKeyName::f3)},
    {"kf4", named(PcKeyName::f4)},
    {"kf5", named(PcKeyName::f5)},
    {"kf6", named(PcKeyName::f6)},
    {"kf7", named(PcKeyName::f7)},
    {"kf8", named(PcKeyName::f8)},
    {"kf9", named(PcKeyName::f9)},
    {"kf10", named(PcKeyName::f10)},
    {"kf11", named(PcKeyName::f11)},
    {"kf12", named(PcKeyName::f12)},
    {"kfnd", named(PcKeyName::home)},  // Find, on the editing pad where Home is
}};

}  // namespace

std::vector<KnownSequence> describedKeySequences() {
    std::vector<KnownSequence> sequences;
    for (const DescribedKey& described : kDescribedKeys) {
        char* value = tigetstr(described.capability);
        if (value == nullptr || value == reinterpret_cast<char*>(-1) || *value == '\0') continue;
        sequences.push_back({value, *described.key});
    }
    return sequences;
}

}  // namespace kazoot
