#include "hosts/web/web_keys.h"

#include <emscripten.h>

namespace kazoot {

namespace {

constexpr int kLastPcKeyName = static_cast<int>(PcKeyName::f12);

// page.js's bits for the shift keys held.
constexpr int kShiftBit = 1;
constexpr int kCtrlBit = 2;
constexpr int kAltBit = 4;

}  // namespace

// The PC key for a page key, through the shared tables.
std::optional<HostKey> webKeyFor(const PageKey& key) {
    switch (key.kind) {
        case PageKey::Kind::typed: return pcTypedKey(key.value);
        case PageKey::Kind::control:
            if (key.value == ascii::enter || key.value == ascii::escape || key.value == ascii::backspace) {
                return HostKey{false, static_cast<std::uint8_t>(key.value)};
            }
            return std::nullopt;
        case PageKey::Kind::named:
            if (key.value > static_cast<char32_t>(kLastPcKeyName)) return std::nullopt;
            return pcKey(static_cast<PcKeyName>(key.value), key.modifiers);
        case PageKey::Kind::alt: return pcAltKey(key.value);
    }
    return std::nullopt;
}

}  // namespace kazoot

// Called by page.js for every keydown it may hand to the game: the PC key as
// (extended << 8) | code, or -1 when the key means nothing to a PC.
extern "C" EMSCRIPTEN_KEEPALIVE int kazoot_web_key(int kind, int value, int modifiers) {
    using kazoot::PageKey;
    if (kind < 0 || kind > static_cast<int>(PageKey::Kind::alt) || value < 0) return -1;
    const PageKey key{static_cast<PageKey::Kind>(kind),
                      static_cast<char32_t>(value),
                      {(modifiers & kazoot::kShiftBit) != 0, (modifiers & kazoot::kCtrlBit) != 0,
                       (modifiers & kazoot::kAltBit) != 0}};
    const auto pc = kazoot::webKeyFor(key);
    if (!pc) return -1;
    return (pc->extended ? 0x100 : 0) | pc->code;
}
