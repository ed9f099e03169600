#pragma once

#include <vector>

#include "console/console.h"
#include "hosts/scripted/scripted_host.h"

namespace kazoot::test {

// A scripted host that keeps every grid the program presented, with the
// virtual time it was presented at: what a player would have seen, frame by frame.
class RecordingHost : public ScriptedHost {
public:
    struct Frame {
        double atSeconds;
        CellGrid cells;
    };

    using ScriptedHost::ScriptedHost;

    void present(const CellGrid& cells) override {
        ScriptedHost::present(cells);
        frames.push_back({now(), cells});
    }

    std::vector<Frame> frames;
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
