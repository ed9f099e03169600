/*
 * Checks which terminal description is chosen from the values of TERM and TMUX, where null stands
 * for an unset variable and a null answer for keeping TERM's own.
 */
#include "hosts/terminal/terminal_description.h"

#include <gtest/gtest.h>

#include <string>

namespace kazoot {
namespace {

TEST(TerminalDescription, TmuxIsDrawnWithItsBackgroundColourErase) {
    struct Case {
        const char* term;
        const char* tmux;
        const char* description;  // null: TERM's own
    };
    // A TERM that names tmux is enough by itself. A screen name counts as tmux only when TMUX is
    // set and not empty.
    const Case cases[] = {
        {"tmux-256color", nullptr, "screen-256color-bce"},
        {"tmux", nullptr, "screen-bce"},
        {"screen-256color", "/tmp/tmux-0/default,1,0", "screen-256color-bce"},
        {"screen", "/tmp/tmux-0/default,1,0", "screen-bce"},
        {"screen-256color", nullptr, nullptr},  // GNU screen fills with the default background
        {"screen", "", nullptr},
        {"xterm-256color", "/tmp/tmux-0/default,1,0", nullptr},  // told it is an xterm: trust that
        {"vt100", nullptr, nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "TERM=" << (c.term ? c.term : "(unset)")
                                        << " TMUX=" << (c.tmux ? c.tmux : "(unset)"));
        const char* description = descriptionToDrawWith(c.term, c.tmux);
        EXPECT_EQ(description ? std::string(description) : "TERM's own", c.description ? c.description : "TERM's own");
    }
}

}  // namespace
}  // namespace kazoot
