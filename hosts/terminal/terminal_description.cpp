#include "hosts/terminal/terminal_description.h"

#include <string_view>

namespace kazoot {

const char* descriptionToDrawWith(const char* term, const char* tmux) {
    const std::string_view name = term != nullptr ? term : "";
    const bool insideTmux = tmux != nullptr && *tmux != '\0';
    if (name == "tmux-256color" || (insideTmux && name == "screen-256color")) return "screen-256color-bce";
    if (name == "tmux" || (insideTmux && name == "screen")) return "screen-bce";
    return nullptr;
}

}  // namespace kazoot
