/*
 * Runs the console's keys, time of day, random numbers, tones and program endings against a
 * scripted host. Key presses are scheduled on the host's virtual clock, and that same clock shows
 * how long a call waited. Tones, bells and silences are recorded by the host and counted
 * afterwards. Calls that end the program throw ProgramExit, which the tests catch to read its
 * status and message.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "console/pc_keys.h"
#include "console/program_exit.h"
#include "console/random.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using test::screenText;
using test::ScriptedConsole;

TEST(Keys, ReadKeyGivesNoneOrTheKeyAsTheHostDeliveredIt) {
    ScriptedConsole s;
    EXPECT_EQ(s.console.readKey(), std::nullopt);
    s.host.pressExtended(scan::right);
    s.host.type("M");
    EXPECT_EQ(s.console.readKey(), extendedKey(scan::right)) << "Right arrow is the extended 77";
    EXPECT_EQ(s.console.readKey(), ordinaryKey('M')) << "the letter M is the ordinary 77";
    EXPECT_EQ(s.console.readKey(), std::nullopt);
}

// If the wait took only part of the extended key, the next read would return the rest of it
// instead of the x.
TEST(Keys, WaitForKeyConsumesAnArrowWhole) {
    ScriptedConsole s;
    s.host.pressExtended(scan::up);
    s.host.type("x");
    s.console.waitForKey();
    EXPECT_EQ(s.console.readKey(), ordinaryKey('x'));
}

TEST(Keys, WaitForKeyWaitsForALateKeyAndPresentsFirst) {
    ScriptedConsole s;
    s.console.setCursor(1, 1);
    s.console.printText("shown", Ending::stay);
    s.host.pressAt(2.5, HostKey{false, 'k'});
    s.console.waitForKey();
    EXPECT_NEAR(s.host.now(), 2.5, 0.002);
    // The low byte of a presented cell is its character, here the first letter at the top left.
    EXPECT_EQ(s.host.presented()[0] & 0xFF, 's') << "the screen was shown before waiting";
}

// Time of day in seconds since midnight, with hundredths, single precision.
struct TimeCase {
    double hostSeconds;
    float expected;
};

// The parameter's hostSeconds is the time of day at which the scripted host starts.
class TimeOfDay : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeOfDay, TruncatesToHundredthsInSinglePrecision) {
    ScriptedConsole s(GetParam().hostSeconds);
    EXPECT_FLOAT_EQ(s.console.timeOfDay(), GetParam().expected);
}

// The third decimal is dropped, not rounded: 45296.789 reads 45296.78, and 86399.999 stays within
// the day instead of reading 86400.
INSTANTIATE_TEST_SUITE_P(Cases, TimeOfDay,
                         ::testing::Values(TimeCase{0.0, 0.0f}, TimeCase{45296.789, 45296.78f},
                                           TimeCase{86399.999, 86399.99f}, TimeCase{3600.004, 3600.0f}));

// The host reaches 86400.5 seconds, and taking off the day's 86400 leaves 0.5.
TEST(TimeOfDay, FallsBackToZeroAtMidnight) {
    ScriptedConsole s(86399.5);
    s.host.advance(1.0);
    EXPECT_FLOAT_EQ(s.console.timeOfDay(), 0.5f);
}

// The draws must come first and in this order, since each one advances the state. The tolerance is
// half a unit in the seventh decimal.
TEST(Random, UnseededSequenceIsTheClassicOne) {
    ScriptedConsole s;
    // The first numbers of the PC's unseeded random sequence (state 327680).
    EXPECT_NEAR(s.console.randomUnit(), 0.7055475, 5e-7);
    EXPECT_NEAR(s.console.randomUnit(), 0.533424, 5e-7);
    EXPECT_NEAR(s.console.randomUnit(), 0.5795186, 5e-7);
}

TEST(Random, NeverReachesOneAndStaysIn24Bits) {
    // The starting states are both ends of the 24-bit range and one value between them.
    for (std::uint32_t state : {0xFFFFFFu, 0u, 0x123456u}) {
        RandomSource random;
        random.setState(state);
        for (int i = 0; i < 2000; ++i) {
            const float r = random.next();
            ASSERT_GE(r, 0.0f);
            ASSERT_LT(r, 1.0f);
            ASSERT_LE(random.state(), 0xFFFFFFu);
        }
    }
}

// Seeding takes the top 32 bits of the double: bits 8-23 become high XOR
// middle 16 bits; the low byte of the state stays.
struct SeedCase {
    double value;
    // Only the low byte of this survives seeding: with 1.0, 0x0500AB becomes 0x3FF0AB, where 3FF0
    // has replaced 0500.
    std::uint32_t stateBefore;
    std::uint32_t stateAfter;
};

class Seeding : public ::testing::TestWithParam<SeedCase> {};

TEST_P(Seeding, MixesTheTopBitsOfTheValue) {
    RandomSource random;
    random.setState(GetParam().stateBefore);
    random.seed(GetParam().value);
    EXPECT_EQ(random.state(), GetParam().stateAfter) << std::hex << random.state();
}

INSTANTIATE_TEST_SUITE_P(Cases, Seeding,
                         ::testing::Values(SeedCase{1.0, 0x050000, 0x3FF000},      // 3FF0 0000 ...
                                           SeedCase{1.0, 0x0500AB, 0x3FF0AB},      // low byte kept
                                           SeedCase{-2.5, 0x050000, 0xC00400},     // C004 0000 ...
                                           SeedCase{36000.5, 0x050000, 0xD4F100},  // 40E1 9410: 40E1 ^ 9410
                                           SeedCase{0.0, 0x050077, 0x000077}));

// By the folding shown in the Seeding cases, 30000.25 (40DD 4C10) gives 0CCD and 30001.5 (40DD
// 4C60) gives 0CBD, so little more than a second is enough to part the sequences.
TEST(Random, DifferentTimesOfDaySeedDifferentSequences) {
    ScriptedConsole early(30000.25);
    ScriptedConsole late(30001.5);
    early.console.seedRandom(early.console.timeOfDay());
    late.console.seedRandom(late.console.timeOfDay());
    EXPECT_NE(early.console.randomUnit(), late.console.randomUnit());
}

// Durations count clock ticks of 1/18.2 second, so 1 lasts about 0.055 s and 18.2 lasts one
// second. A call waits for the tone before it, never for its own.
TEST(Tones, SecondToneReturnsWhenTheFirstHasEnded) {
    ScriptedConsole s;
    s.console.playTone(1000, 1);
    EXPECT_DOUBLE_EQ(s.host.now(), 0.0) << "the first tone returns at once";
    s.console.playTone(1300, 18.2);
    const double tick = 1.0 / 18.2;
    // The wait may miss the tone's end by up to a sixteenth of a tick, about 3.4 ms.
    EXPECT_NEAR(s.host.now(), tick, tick / 16 + 1e-9) << "held until the first tone ended";
    ASSERT_EQ(s.host.tones().size(), 2u);
    EXPECT_DOUBLE_EQ(s.host.tones()[1].frequencyHz, 1300);
    EXPECT_NEAR(s.host.tones()[1].seconds, 1.0, 1e-9);
    // The tighter tolerance holds because the second tone is counted from the first one's end, not
    // from the moment the wait returned; otherwise small delays would add up over a tune.
    EXPECT_NEAR(s.console.toneEndsAt(), tick + 1.0, 1e-9) << "back to back on the console's clock";
}

// The first tone would sound for about 5.5 seconds. Duration zero neither waits for it nor leaves
// its end time standing, so the third tone starts at once too.
TEST(Tones, DurationZeroSilencesAtOnce) {
    ScriptedConsole s;
    s.console.playTone(500, 100);
    s.console.playTone(500, 0);
    EXPECT_DOUBLE_EQ(s.host.now(), 0.0);
    EXPECT_EQ(s.host.silences().size(), 1u);
    s.console.playTone(700, 1);
    EXPECT_DOUBLE_EQ(s.host.now(), 0.0) << "nothing left sounding to wait for";
}

TEST(Tones, BeepWaitsForTheToneStillSounding) {
    ScriptedConsole s;
    s.console.playTone(75, 18.2);
    s.console.beep();
    ASSERT_EQ(s.host.bells().size(), 1u);
    // The host records the time of each bell, and 18.2 ticks put this one at one second.
    EXPECT_NEAR(s.host.bells()[0], 1.0, 1.0 / 18.2 / 16 + 1e-9);
}

// Out-of-range arguments end the program with "Illegal function call".
struct IllegalCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*call)(Console&);
};

class IllegalCall : public ::testing::TestWithParam<IllegalCase> {};

TEST_P(IllegalCall, EndsWithTheFatalReport) {
    ScriptedConsole s;
    s.console.clearScreen();
    // The report waits for a key struck after it appears, so one is scheduled for later; without
    // it nothing would end the wait.
    s.host.pressAt(1.0, HostKey{false, 'k'});
    try {
        GetParam().call(s.console);
        FAIL() << GetParam().name << " returned";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, 1);
    }
    // The report starts on the row below the cursor: row 2 after clearing, and row 6 from row 5 in
    // the FatalReport test.
    EXPECT_EQ(screenText(s.console, 2, 1, 21), "Illegal function call") << test::dumpScreen(s.console);
}

// Row 26 is one past the last row, and columns 0 and 81 lie just outside 1 to 80. charAt is held
// to the same column limits as setCursor.
INSTANTIATE_TEST_SUITE_P(Cases, IllegalCall,
                         ::testing::Values(IllegalCase{"foreground 32", [](Console& c) { c.setColor(32, 0); }},
                                           IllegalCase{"background 16", [](Console& c) { c.setColor(7, 16); }},
                                           IllegalCase{"row 26", [](Console& c) { c.setCursor(26, 1); }},
                                           IllegalCase{"column 0", [](Console& c) { c.setCursor(1, 0); }},
                                           IllegalCase{"column 81", [](Console& c) { c.setCursor(1, 81); }},
                                           IllegalCase{"charAt column 81", [](Console& c) { c.charAt(1, 81); }},
                                           IllegalCase{"tone 32768 Hz", [](Console& c) { c.playTone(32768, 1); }},
                                           IllegalCase{"charAt row 0", [](Console& c) { c.charAt(0, 1); }},
                                           IllegalCase{"tone 36 Hz", [](Console& c) { c.playTone(36, 1); }},
                                           IllegalCase{"negative duration", [](Console& c) { c.playTone(440, -1); }},
                                           IllegalCase{"duration 65536", [](Console& c) { c.playTone(440, 65536); }}));

TEST(FatalReport, WritesTheExactTextsWaitsForAFreshKeyAndSilences) {
    ScriptedConsole s;
    s.console.clearScreen();
    // Starting in mid-row shows that the report moves to column 1 of a new row and does not run on
    // after the text.
    s.console.setCursor(5, 10);
    s.console.printText("here", Ending::stay);
    s.host.type("a");  // struck before the report: thrown away
    s.host.pressAt(5.0, HostKey{false, 'b'});
    try {
        s.console.fatalError("File not found", FaultPlace::imageLoader, "why");
        FAIL();
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, 1);
        EXPECT_EQ(exit.message, "why");
    }
    // The text is 54 characters long, so reading 61 also checks that seven blanks follow the
    // address.
    EXPECT_EQ(screenText(s.console, 6, 1, 61),
              "File not found in module KAZOOT   at address 1200:0010" + std::string(7, ' '))
        << test::dumpScreen(s.console);
    EXPECT_EQ(screenText(s.console, 8, 1, 31), "Hit any key to return to system");
    EXPECT_NEAR(s.host.now(), 5.0, 0.01) << "the key struck before the report did not end it";
    EXPECT_EQ(s.console.cursorRow(), 9);
    EXPECT_FALSE(s.host.silences().empty());
}

// The tone has about 5.5 seconds left when the program ends, so it has to be cut off. Status 0 and
// an empty message set this ending apart from a fatal error, which exits with 1.
TEST(EndProgram, SilencesAndExitsWithStatusZero) {
    ScriptedConsole s;
    s.console.playTone(440, 100);
    try {
        s.console.endProgram();
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, 0);
        EXPECT_TRUE(exit.message.empty());
    }
    EXPECT_EQ(s.host.silences().size(), 1u);
}

}  // namespace
}  // namespace kazoot
