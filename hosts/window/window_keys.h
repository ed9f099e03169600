#pragma once

#include <SDL.h>

#include <string_view>
#include <vector>

#include "console/host.h"

namespace kazoot {

// What a key struck in the window means.
struct WindowKey {
    enum class Action {
        none,              // nothing the game uses (or a key that arrives as text)
        key,               // the PC key `key`
        toggleFullscreen,  // Alt+Enter, F11
        interrupt,         // Ctrl+C
    };
    Action action = Action::none;
    HostKey key;
    friend bool operator==(const WindowKey&, const WindowKey&) = default;
};

// The meaning of an SDL key press. Keys that type a character (letters,
// digits, Space, punctuation) give nothing here unless Ctrl or Alt is held:
// they reach the game through text input, as the keyboard layout types them.
WindowKey windowKey(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers);

// The PC keys of typed text (UTF-8): each character's code page 437 code, as
// pcTypedKey gives it; characters the code page lacks are left out.
std::vector<HostKey> typedKeys(std::string_view utf8);

}  // namespace kazoot
