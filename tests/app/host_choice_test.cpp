#include "app/host_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kazoot {
namespace {

struct HostCase {
    HostRequest request;
    bool input, output, display, driver;
    HostKind expected;
};

std::string describe(const HostCase& c) {
    const char* requests[] = {"automatic", "window", "terminal"};
    return std::string(requests[static_cast<int>(c.request)]) + " in=" + std::to_string(c.input) +
           " out=" + std::to_string(c.output) + " display=" + std::to_string(c.display) +
           " driver=" + std::to_string(c.driver);
}

TEST(ChooseHost, FollowsTheOptionsThenTheTerminalThenTheDisplay) {
    using enum HostKind;
    const std::vector<HostCase> cases = {
        // No option: the terminal when both ends are one.
        {HostRequest::automatic, true, true, true, false, terminal},
        {HostRequest::automatic, true, true, false, false, terminal},
        // Half a terminal is no terminal: the window if there is a display.
        {HostRequest::automatic, true, false, true, false, window},
        {HostRequest::automatic, false, true, true, false, window},
        {HostRequest::automatic, false, false, true, false, window},
        {HostRequest::automatic, true, false, false, false, noTerminal},
        {HostRequest::automatic, false, false, false, false, noTerminal},
        // A video driver alone is no reason to leave the terminal's error for a window.
        {HostRequest::automatic, false, false, false, true, noTerminal},
        // --terminal never falls back to a window.
        {HostRequest::terminal, true, true, true, false, terminal},
        {HostRequest::terminal, false, true, true, false, noTerminal},
        // --window is obeyed even at a terminal, given a display or a chosen video driver.
        {HostRequest::window, true, true, true, false, window},
        {HostRequest::window, false, false, false, true, window},
        {HostRequest::window, true, true, false, false, noDisplay},
    };
    for (const HostCase& c : cases) {
        EXPECT_EQ(chooseHost(c.request, {c.input, c.output, c.display, c.driver}), c.expected) << describe(c);
    }
}

TEST(NoHostMessage, IsOneLineSayingWhatIsMissing) {
    EXPECT_EQ(noHostMessage(HostKind::noTerminal),
              "kazoot: needs a terminal: run it with standard input and output on a terminal.");
    const std::string message = noHostMessage(HostKind::noDisplay);
    EXPECT_NE(message.find("no display"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
}

}  // namespace
}  // namespace kazoot
