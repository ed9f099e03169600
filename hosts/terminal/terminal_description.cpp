/*
 * Picks the terminfo entry to draw with and copies what the host needs from an entry into a
 * TerminalDescription. The lookups read curses' global cur_term, so describeTerminal loads the
 * entry there first, and afterwards puts back the terminal that was current before.
 */
#include "hosts/terminal/terminal_description.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "console/file_descriptor.h"
#include "hosts/terminal/terminal_keys.h"

#include <curses.h>
#include <term.h>  // last: it defines a macro for every capability name

namespace kazoot {

const char* descriptionToDrawWith(const char* term, const char* tmux) {
    const std::string_view name = term != nullptr ? term : "";
    const bool insideTmux = tmux != nullptr && *tmux != '\0';
    // The tmux names count on their own; the screen names need a non-empty TMUX as well, since GNU
    // screen uses them too.
    if (name == "tmux-256color" || (insideTmux && name == "screen-256color")) return "screen-256color-bce";
    if (name == "tmux" || (insideTmux && name == "screen")) return "screen-bce";
    return nullptr;
}

namespace {

// A string capability without its padding ($<5>), or "" where the terminal has none.
std::string stringCapability(const char* name) {
    const char* value = tigetstr(name);
    // tigetstr gives null for an absent capability and -1 for a name that is no string capability.
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    std::string bytes;
    for (const char* c = value; *c != '\0'; ++c) {
        // "\033[H$<5>" becomes "\033[H"; a "$<" with no closing '>' is kept as text.
        if (c[0] == '$' && c[1] == '<') {
            if (const char* end = std::strchr(c, '>'); end != nullptr) {
                c = end;
                continue;
            }
        }
        bytes += *c;
    }
    return bytes;
}

bool flagCapability(const char* name) { return tigetflag(name) > 0; }

}  // namespace

std::optional<TerminalDescription> describeTerminal(const char* name) {
    if (name == nullptr || *name == '\0') return std::nullopt;
    FileDescriptor devNull(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    // With a status to fill in, setupterm returns an error instead of printing a message and
    // exiting.
    int status = 0;
    TERMINAL* const before = cur_term;
    const bool found = setupterm(name, devNull.get(), &status) == OK;
    devNull.close();
    if (!found) {
        cur_term = before;
        return std::nullopt;
    }
    // term.h's macros of these names would otherwise rewrite the members used below.
    TerminalDescription d;
#undef bell
#undef lines
#undef columns
    d.cursorMove = stringCapability("cup");
    d.enterScreen = stringCapability("smcup");
    d.leaveScreen = stringCapability("rmcup");
    d.hideCursor = stringCapability("civis");
    d.showCursor = stringCapability("cnorm");
    d.keypadOn = stringCapability("smkx");
    d.keypadOff = stringCapability("rmkx");
    d.bell = stringCapability("bel");
    d.scrollRegion = !stringCapability("csr").empty();
    d.backColorErase = flagCapability("bce");
    // Negative when the entry gives no number, as for lines and columns.
    d.colors = tigetnum("colors");
    d.directColor = flagCapability("RGB") || flagCapability("Tc") || tigetnum("RGB") > 0;
    d.lines = tigetnum("lines");
    d.columns = tigetnum("cols");
    d.keys = describedKeySequences();
    // Only now, as the lookups above read this entry; d holds its own copies of the strings.
    del_curterm(cur_term);
    cur_term = before;
    return d;
}

}  // namespace kazoot
