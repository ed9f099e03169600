#pragma once

#include "console/host.h"
#include "hosts/clock/clock.h"
#include "hosts/sound/sound.h"
#include "hosts/spooler/spooler.h"

namespace kazoot::test {

// The services of this machine for a host's own tests: its clocks, no sound
// (a test must not open the sound card) and the system's spooler, as PATH
// finds it.
struct MachineServices {
    HostServices forHost() { return {clock, tones, spooler}; }

    SystemClock clock;
    MutedTones tones;
    Spooler spooler;
};

}  // namespace kazoot::test
