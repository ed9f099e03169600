// How exactly the game's pauses end: the real terminal host on a
// pseudo-terminal with the real clocks, running timed pauses (WAIT, which
// ends when the time of day first reads its end) and delays (on the steady
// clock). Each pause starts just after the time of day has moved on to a new
// hundredth, so the reading it starts from is known; its end is measured
// against the moment the clock first reads the end.
//
// Usage: pause_timing [COUNT]   (COUNT pauses of each kind, default 20)

#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/wait.h"
#include "hosts/clock/clock.h"
#include "hosts/sound/sound.h"
#include "hosts/spooler/spooler.h"
#include "hosts/terminal/terminal_host.h"

namespace {

using namespace kazoot;

// The moment (seconds since midnight) the time of day, read as the console
// reads it, first reaches `end`.
double firstReading(float end) {
    long long hundredths = static_cast<long long>(std::floor(static_cast<double>(end) * 100.0)) - 3;
    while (static_cast<float>(static_cast<double>(hundredths) / 100.0) < end) ++hundredths;
    return static_cast<double>(hundredths) / 100.0;
}

struct Spread {
    double earliest = 1e9, latest = -1e9;
    std::vector<double> all;
    void add(double seconds) {
        earliest = std::min(earliest, seconds);
        latest = std::max(latest, seconds);
        all.push_back(seconds);
    }
    double median() {
        std::sort(all.begin(), all.end());
        return all[all.size() / 2];
    }
};

void report(const char* what, Spread spread) {
    const bool met = spread.earliest >= -0.005 && spread.latest <= 0.005;
    std::printf("%-58s ends %+6.2f to %+6.2f ms (median %+6.2f)  goal within 5 ms: %s\n", what, 1000 * spread.earliest,
                1000 * spread.latest, 1000 * spread.median(), met ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20;
    int master = -1, slave = -1;
    winsize size{25, 80, 0, 0};
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        std::perror("openpty");
        return 1;
    }
    std::thread reader([master] {
        char buffer[65536];
        while (::read(master, buffer, sizeof buffer) > 0) {
        }
    });
    {
        SystemClock clock;
        MutedTones tones;
        Spooler spooler;
        TerminalHost host({clock, tones, spooler}, slave, slave);
        Console console(host);
        console.clearScreen();
        console.present();
        for (const float length : {0.5f, 0.05f}) {
            Spread toClock, toLength;
            for (int i = 0; i < count; ++i) {
                // Start just after the clock has moved on to a new hundredth.
                const float was = console.timeOfDay();
                while (console.timeOfDay() == was) {
                }
                const float start = console.timeOfDay();
                const double calledAt = host.clock().secondsSinceMidnight();
                float seconds = length;
                WAIT(console, seconds);
                const double endedAt = host.clock().secondsSinceMidnight();
                toClock.add(endedAt - firstReading(start + length));
                toLength.add(endedAt - calledAt - length);
            }
            char what[80];
            std::snprintf(what, sizeof what, "WAIT %.2f s, against the clock first reading its end", length);
            report(what, toClock);
            std::snprintf(what, sizeof what, "WAIT %.2f s, against its length from the call", length);
            std::printf("%-58s ends %+6.2f to %+6.2f ms (median %+6.2f)\n", what, 1000 * toLength.earliest,
                        1000 * toLength.latest, 1000 * toLength.median());
        }
        Spread delays;
        for (int i = 0; i < count; ++i) {
            const double from = host.clock().steadySeconds();
            console.delay(0.1);
            delays.add(host.clock().steadySeconds() - from - 0.1);
        }
        report("delay 0.10 s (steady clock), against its length", delays);
    }
    ::close(slave);
    reader.join();
    ::close(master);
    return 0;
}
