#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "console/wait.h"
#include "support/recording_host.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using test::RecordingConsole;

TEST(Waiting, ALoopThatOnlyReadsKeysSleepsUntilAKeyComes) {
    RecordingConsole s;
    s.host.pressAt(7.0, HostKey{false, 'k'});
    int emptyReads = 0;
    std::string key;
    while ((key = s.console.readKey()).empty()) ++emptyReads;
    EXPECT_EQ(key, "k");
    EXPECT_LE(emptyReads, 1);
    EXPECT_DOUBLE_EQ(s.host.now(), 7.0);
    ASSERT_EQ(s.host.idles.size(), 2u) << "the loop was woken on a schedule";
    EXPECT_LE(s.host.idles[0], 0.001) << "the first empty read must come back at once";
    EXPECT_TRUE(std::isinf(s.host.idles[1]));
}

TEST(Waiting, ALoopThatDrawsOrWatchesTheClockIsNeverPutToSleep) {
    struct Case {
        const char* name;
        void (*between)(Console&, int pass);  // what the loop does after each empty read
    };
    const Case cases[] = {
        {"draws", [](Console& c, int pass) { c.setCell(1, 1, static_cast<Cell>(0x0700 | ('a' + pass % 26))); }},
        {"reads the clock", [](Console& c, int) { c.timeOfDay(); }},
        {"sounds a tone", [](Console& c, int) { c.playTone(440, 0.01); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingConsole s;
        for (int pass = 0; pass < 50; ++pass) {
            EXPECT_EQ(s.console.readKey(), "");
            c.between(s.console, pass);
        }
        for (double seconds : s.host.idles) ASSERT_FALSE(std::isinf(seconds)) << "a watching loop was put to sleep";
    }
}

TEST(Waiting, APauseSleepsUntilTheClockFirstReadsItsEnd) {
    struct Case {
        const char* name;
        double startOfDay;
        float seconds;
        double elapsed;  // until the time of day first reads the end
    };
    const Case cases[] = {
        {"half a second from a clock reading 36000.00", 36000.004, 0.5f, 0.496},
        {"one second across midnight", 86399.504, 1.0f, 0.996},
        {"a thousandth early in the day lasts until the clock moves on", 3600.003, 0.001f, 0.007},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingConsole s(c.startOfDay);
        s.host.pressAt(0.2, HostKey{false, 'x'});  // consumed; the pause runs on
        float seconds = c.seconds;
        EXPECT_FALSE(WAIT(s.console, seconds));
        EXPECT_NEAR(s.host.now(), c.elapsed, 1e-5);
        EXPECT_LE(s.host.idles.size(), 3u) << "the pause polled the clock";
    }
}

TEST(Waiting, ABurstOfBeepsRingsOnceAndHoldsTheGameNoLonger) {
    ScriptedHost host;
    Console console(host);
    for (int i = 0; i < 500; ++i) console.beep();  // a paste of refused keys
    EXPECT_EQ(host.bells().size(), 1u);
    EXPECT_DOUBLE_EQ(host.now(), 0.0);
    host.advance(kBellSeconds);
    console.beep();
    EXPECT_EQ(host.bells().size(), 2u) << "a beep after the bell has ended rings again";
}

}  // namespace
}  // namespace kazoot
