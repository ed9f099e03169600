#include "hosts/window/window_keys.h"

#include <optional>

#include "console/pc_keys.h"
#include "console/utf8.h"

namespace kazoot {

namespace {

constexpr std::uint8_t kCtrlC = 3;  // Ctrl with the letter c

// The named key of an SDL key, if it is one. The keypad's keys count as
// the cursor keys they are labelled with only while Num Lock is off.
std::optional<PcKeyName> namedKey(SDL_Keycode key, SDL_Scancode scancode, bool numLock) {
    switch (key) {
        case SDLK_UP: return PcKeyName::up;
        case SDLK_DOWN: return PcKeyName::down;
        case SDLK_LEFT: return PcKeyName::left;
        case SDLK_RIGHT: return PcKeyName::right;
        case SDLK_HOME: return PcKeyName::home;
        case SDLK_END: return PcKeyName::end;
        case SDLK_PAGEUP: return PcKeyName::pageUp;
        case SDLK_PAGEDOWN: return PcKeyName::pageDown;
        case SDLK_INSERT: return PcKeyName::insert;
        case SDLK_DELETE: return PcKeyName::del;
        case SDLK_TAB: return PcKeyName::tab;
        default: break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return static_cast<PcKeyName>(static_cast<int>(PcKeyName::f1) + (key - SDLK_F1));
    }
    if (numLock) return std::nullopt;
    switch (scancode) {
        case SDL_SCANCODE_KP_8: return PcKeyName::up;
        case SDL_SCANCODE_KP_2: return PcKeyName::down;
        case SDL_SCANCODE_KP_4: return PcKeyName::left;
        case SDL_SCANCODE_KP_6: return PcKeyName::right;
        case SDL_SCANCODE_KP_7: return PcKeyName::home;
        case SDL_SCANCODE_KP_1: return PcKeyName::end;
        case SDL_SCANCODE_KP_9: return PcKeyName::pageUp;
        case SDL_SCANCODE_KP_3: return PcKeyName::pageDown;
        case SDL_SCANCODE_KP_0: return PcKeyName::insert;
        case SDL_SCANCODE_KP_PERIOD: return PcKeyName::del;
        default: return std::nullopt;
    }
}

WindowKey pcKeyOf(std::uint8_t code, bool extended = false) {
    return {WindowKey::Action::key, HostKey{extended, code}};
}

}  // namespace

WindowKey windowKey(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers) {
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    // AltGr types characters on many layouts: only the left Alt (or a right
    // Alt that is not AltGr) makes the PC's Alt keys.
    const bool alt = (modifiers & KMOD_ALT) != 0 && (modifiers & KMOD_MODE) == 0;
    const bool numLock = (modifiers & KMOD_NUM) != 0;

    if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_RETURN2) {
        if (alt) return {WindowKey::Action::toggleFullscreen, {}};
        return pcKeyOf(ascii::enter);
    }
    if (key == SDLK_F11 && !shift && !ctrl && !alt) return {WindowKey::Action::toggleFullscreen, {}};
    if (key == SDLK_ESCAPE) return pcKeyOf(ascii::escape);
    if (key == SDLK_BACKSPACE) return pcKeyOf(ascii::backspace);
    if (const auto name = namedKey(key, scancode, numLock)) {
        if (const auto pc = pcKey(*name, {shift, ctrl, alt})) return {WindowKey::Action::key, *pc};
        return {};
    }
    // Keys that type: a character through text input, unless Alt or Ctrl is held.
    if (key < 0x20 || key > 0x7E) return {};
    if (alt) {
        if (const auto pc = pcAltKey(static_cast<char32_t>(key))) return {WindowKey::Action::key, *pc};
        return {};
    }
    if (ctrl && key >= 'a' && key <= 'z') {
        const auto code = static_cast<std::uint8_t>(key - 'a' + 1);
        if (code == kCtrlC) return {WindowKey::Action::interrupt, {}};
        return pcKeyOf(code);
    }
    return {};
}

std::vector<HostKey> typedKeys(std::string_view utf8) {
    std::vector<HostKey> keys;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t length = utf8Length(static_cast<unsigned char>(utf8[at]));
        const std::optional<char32_t> point =
            length > 0 && at + length <= utf8.size() ? utf8Decode(utf8.substr(at, length)) : std::nullopt;
        if (!point) {  // a byte of no well-formed character is dropped; what follows is read afresh
            ++at;
            continue;
        }
        at += length;
        if (*point < 0x20 || *point == 0x7F) continue;  // control characters are keys, not text
        if (const auto key = pcTypedKey(*point)) keys.push_back(*key);
    }
    return keys;
}

}  // namespace kazoot
