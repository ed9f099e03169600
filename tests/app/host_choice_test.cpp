#include "app/host_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kazoot {
namespace {

struct HostCase {
    HostRequest request;
    bool input, output, display, windowBuilt;
    HostKind expected;
};

std::string describe(const HostCase& c) {
    const char* requests[] = {"automatic", "window", "terminal"};
    return std::string(requests[static_cast<int>(c.request)]) + " in=" + std::to_string(c.input) +
           " out=" + std::to_string(c.output) + " display=" + std::to_string(c.display) +
           " window built=" + std::to_string(c.windowBuilt);
}

TEST(ChooseHost, FollowsTheOptionsThenTheTerminalThenTheDisplay) {
    using enum HostKind;
    const std::vector<HostCase> cases = {
        // No option: the terminal when both ends are one.
        {HostRequest::automatic, true, true, true, true, terminal},
        {HostRequest::automatic, true, true, false, false, terminal},
        // Half a terminal is no terminal: the window if there is a display.
        {HostRequest::automatic, true, false, true, true, window},
        {HostRequest::automatic, false, true, true, true, window},
        {HostRequest::automatic, false, false, true, true, window},
        {HostRequest::automatic, true, false, false, true, noTerminal},
        {HostRequest::automatic, false, false, false, true, noTerminal},
        // A display without a window built is no way to play.
        {HostRequest::automatic, false, false, true, false, noTerminal},
        // --terminal never falls back to a window.
        {HostRequest::terminal, true, true, true, true, terminal},
        {HostRequest::terminal, false, true, true, true, noTerminal},
        // --window is obeyed even at a terminal; the window host reports a missing display itself.
        {HostRequest::window, true, true, false, true, window},
        {HostRequest::window, true, true, true, false, windowMissing},
    };
    for (const HostCase& c : cases) {
        EXPECT_EQ(chooseHost(c.request, {c.input, c.output, c.display, c.windowBuilt}), c.expected) << describe(c);
    }
}

TEST(NoHostMessage, IsOneLineSayingWhatIsMissing) {
    EXPECT_EQ(noHostMessage(HostKind::noTerminal),
              "kazoot: needs a terminal: run it with standard input and output on a terminal.");
    const std::string missing = noHostMessage(HostKind::windowMissing);
    EXPECT_NE(missing.find("no window"), std::string::npos) << missing;
    EXPECT_EQ(missing.find('\n'), std::string::npos) << missing;
}

}  // namespace
}  // namespace kazoot
