#pragma once

#include <string_view>
#include <vector>

#include "console/console.h"
#include "hosts/scripted/scripted_host.h"

namespace kazoot::test {

// A scripted host that keeps what a player would have seen and how the game
// waited: every grid the program presented, with the virtual time it was
// presented at, and how long each idle was asked to last.
class RecordingHost : public ScriptedHost {
public:
    struct Frame {
        double atSeconds;
        CellGrid cells;
    };

    using ScriptedHost::ScriptedHost;

    void present(const CellGrid& cells) override;
    void idle(double seconds) override;

    // The first presented grid that showed `text` at (row, column), or null.
    const CellGrid* firstShowing(int row, int column, std::string_view text) const;

    std::vector<Frame> frames;
    std::vector<double> idles;
};

// A recording host and a console on it.
struct RecordingConsole {
    explicit RecordingConsole(double startSecondsSinceMidnight = 36000.0)
        : host(startSecondsSinceMidnight),
          console(host) {}
    RecordingHost host;
    Console console;
};

}  // namespace kazoot::test
