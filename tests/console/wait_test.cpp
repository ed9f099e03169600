/*
 * Checks a pause that Escape can cut short, run against a scripted host whose clock and keys are
 * simulated. WAIT takes the length by reference, corrects it there if it is out of range, and
 * returns true only when Escape ended the pause. The host's now() counts from the start of the
 * test, whatever time of day the console was given.
 */
#include <gtest/gtest.h>

#include "console/pc_keys.h"
#include "console/wait.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using test::ScriptedConsole;

constexpr HostKey kEscape{false, 27};

// Zero, negative lengths and those above 86399 become 1, and the caller sees the new value.
TEST(Wait, OutOfRangeLengthsBecomeOneSecondInTheCallersVariable) {
    struct Case {
        float seconds;
        float after;
        double lasts;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 1.0}, {-5.0f, 1.0f, 1.0}, {86399.5f, 1.0f, 1.0}, {0.5f, 0.5f, 0.5}, {2.25f, 2.25f, 2.25}};
    for (const Case& c : cases) {
        ScriptedConsole s;
        float seconds = c.seconds;
        EXPECT_FALSE(WAIT(s.console, seconds)) << c.seconds;
        EXPECT_EQ(seconds, c.after) << c.seconds;
        EXPECT_NEAR(s.host.now(), c.lasts, 0.011) << c.seconds;
    }
}

TEST(Wait, TheLongestLengthIsKept) {
    ScriptedConsole s;
    // Makes the host throw after 30 simulated seconds, which proves the pause goes on without
    // running through a whole day.
    s.host.setIdleLimit(30);
    float seconds = 86399.0f;
    EXPECT_THROW(WAIT(s.console, seconds), ScriptExhausted) << "still pausing after 30 seconds";
    EXPECT_EQ(seconds, 86399.0f);
}

// The sum 86400.5 is never reached, because the time of day restarts at 0; the pause must end when
// the clock reads 0.5.
TEST(Wait, PauseAcrossMidnightEndsOnTime) {
    ScriptedConsole s(86399.5);
    float seconds = 1.0f;
    EXPECT_FALSE(WAIT(s.console, seconds));
    EXPECT_NEAR(s.host.now(), 1.0, 0.011);
}

TEST(Wait, EscapeEndsThePauseAndIsConsumed) {
    ScriptedConsole s;
    s.host.pressAt(0.3, kEscape);
    float seconds = 1.0f;
    EXPECT_TRUE(WAIT(s.console, seconds));
    EXPECT_NEAR(s.host.now(), 0.3, 0.002);
    EXPECT_EQ(s.host.keysLeft(), 0u);
}

TEST(Wait, OtherKeysAreConsumedAndThePauseRunsItsLength) {
    ScriptedConsole s;
    s.host.pressAt(0.1, HostKey{false, 'q'});
    s.host.pressAt(0.2, HostKey{false, ascii::enter});
    s.host.pressAt(0.3, HostKey{true, scan::up});
    s.host.pressAt(0.4, HostKey{true, ascii::escape});  // an extended key whose scan code is Escape's character
    float seconds = 1.0f;
    EXPECT_FALSE(WAIT(s.console, seconds));
    EXPECT_NEAR(s.host.now(), 1.0, 0.011);
    EXPECT_EQ(s.host.keysLeft(), 0u);
}

// At 40000 neighbouring floats lie 1/256, about 0.0039, apart, so adding 0.001 changes nothing. At
// 3600 they lie about 0.00024 apart and the end stays later than the start.
TEST(Wait, AThousandthOfASecondVanishesInSinglePrecisionLateInTheDay) {
    // From 32768 seconds on, start + 0.001 rounds back to start: the pause
    // ends at the first reading, before the keyboard is looked at.
    ScriptedConsole late(40000.0);
    late.host.type("x");
    float seconds = 0.001f;
    EXPECT_FALSE(WAIT(late.console, seconds));
    EXPECT_EQ(late.host.now(), 0.0);
    EXPECT_EQ(late.host.keysLeft(), 1u) << "the key stays for the next reader";

    // Earlier it lasts until the clock next moves on, reading keys meanwhile.
    ScriptedConsole early(3600.0);
    early.host.type("x");
    seconds = 0.001f;
    EXPECT_FALSE(WAIT(early.console, seconds));
    EXPECT_GT(early.host.now(), 0.0);
    EXPECT_LE(early.host.now(), 0.0105);
    EXPECT_EQ(early.host.keysLeft(), 0u);
}

}  // namespace
}  // namespace kazoot
