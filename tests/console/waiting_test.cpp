#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "console/wait.h"
#include "support/recording_host.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using test::RecordingConsole;

// The three ways to take a key, each as long as it says it waits: readKey
// never, waitForKey until a key, waitForKeyUntil until a key or the clock
// reads the end. A call that sleeps shows the grid first and sleeps in one
// go, never on a schedule.
TEST(Waiting, EachKeyCallWaitsExactlyAsLongAsItSays) {
    enum class Call { read, wait, waitUntilTwoSeconds };
    struct Case {
        const char* name;
        Call call;
        double keyAt;  // when the key arrives; 0 = already waiting, < 0 = never
        const char* key;
        double endsAt;  // the virtual clock when the call returns
        bool sleeps;    // one idle, after presenting
    };
    const double never = -1;
    const Case cases[] = {
        {"read with no key", Call::read, never, "", 0.0, false},
        {"read before the key arrives", Call::read, 5.0, "", 0.0, false},
        {"read a waiting key", Call::read, 0.0, "k", 0.0, false},
        {"wait for a late key", Call::wait, 7.0, "k", 7.0, true},
        {"wait with a key waiting", Call::wait, 0.0, "k", 0.0, false},
        {"wait until, a key comes first", Call::waitUntilTwoSeconds, 1.5, "k", 1.5, true},
        {"wait until, no key by the end", Call::waitUntilTwoSeconds, never, "", 2.0, true},
        {"wait until, a key after the end", Call::waitUntilTwoSeconds, 3.0, "", 2.0, true},
        {"wait until, a key waiting", Call::waitUntilTwoSeconds, 0.0, "k", 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingConsole s(36000.0);
        s.host.setIdleLimit(60.0);
        if (c.keyAt >= 0) s.host.pressAt(c.keyAt, HostKey{false, 'k'});
        s.console.setCursor(1, 1);
        s.console.printText("drawn", Ending::stay);
        std::optional<HostKey> key;
        switch (c.call) {
            case Call::read: key = s.console.readKey(); break;
            case Call::wait: key = s.console.waitForKey(); break;
            case Call::waitUntilTwoSeconds: key = s.console.waitForKeyUntil(36000.0f, 36002.0f); break;
        }
        EXPECT_EQ(key ? std::string(1, static_cast<char>(key->code)) : std::string(), c.key);
        EXPECT_NEAR(s.host.now(), c.endsAt, 1e-5);
        EXPECT_EQ(s.host.idles.size(), c.sleeps ? 1u : 0u) << "woken on a schedule, or slept when it need not";
        if (c.sleeps) {
            ASSERT_EQ(s.host.frames.size(), 1u) << "the grid is shown once, before sleeping";
            EXPECT_EQ(s.host.frames[0].atSeconds, 0.0);
            EXPECT_EQ(s.host.frames[0].cells[0] & 0xFF, 'd');
        }
    }
}

TEST(Waiting, WaitForKeyWithNoKeyToComeSleepsForGood) {
    RecordingConsole s;
    s.host.setIdleLimit(3600.0);
    EXPECT_THROW(s.console.waitForKey(), ScriptExhausted);
    ASSERT_EQ(s.host.idles.size(), 1u);
    EXPECT_TRUE(std::isinf(s.host.idles[0]));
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
