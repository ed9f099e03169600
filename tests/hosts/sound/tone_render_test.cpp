#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "hosts/sound/sound_wave.h"

namespace kazoot {
namespace {

constexpr double kTick = 1.0 / 18.2;  // the PC timer's clock tick

// Sign changes between the non-zero samples of [from, to).
int zeroCrossings(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    int crossings = 0;
    int last = 0;
    for (std::size_t i = from; i < to; ++i) {
        const int sign = (samples[i] > 0) - (samples[i] < 0);
        if (sign != 0 && last != 0 && sign != last) ++crossings;
        if (sign != 0) last = sign;
    }
    return crossings;
}

// Largest magnitude among the samples of [from, to).
int peakIn(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

std::size_t samplesFor(double seconds, int rate) { return static_cast<std::size_t>(std::llround(seconds * rate)); }

TEST(ToneRender, ToneHasItsFrequencyAndLength) {
    struct Case {
        const char* name;
        double frequencyHz;
        double seconds;
        int rate;
    };
    const Case cases[] = {
        {"roll tone", 1000, kTick, 48000},
        {"top of the roll", 2100, kTick, 44100},
        {"set-aside chirp", 1500, kTick / 2, 48000},
        {"KAZOOT", 75, 18 * kTick, 48000},
        {"bell", 800, 0.25, 22050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToneSegment tone{c.frequencyHz, c.seconds};
        const auto samples = renderTones({&tone, 1}, c.rate);
        ASSERT_EQ(samples.size(), samplesFor(c.seconds, c.rate));
        // Two crossings a period; one either way for where the first and last fall.
        EXPECT_NEAR(zeroCrossings(samples, 0, samples.size()), 2 * c.frequencyHz * c.seconds, 1.5);
        EXPECT_GT(peakIn(samples, 0, samples.size()), 4000) << "the tone is audible";
    }
}

TEST(ToneRender, RestsAreSilentAndTonesKeepTheirPlaces) {
    const int rate = 48000;
    const ToneSegment segments[] = {{1000, 0.05}, {0, 0.02}, {1500, 0.05}, {0, 0.03}};
    const auto samples = renderTones(segments, rate);
    const std::size_t firstEnd = samplesFor(0.05, rate);
    const std::size_t secondStart = samplesFor(0.07, rate);
    const std::size_t secondEnd = samplesFor(0.12, rate);
    ASSERT_EQ(samples.size(), samplesFor(0.15, rate));

    EXPECT_EQ(peakIn(samples, firstEnd, secondStart), 0) << "silence between";
    EXPECT_EQ(peakIn(samples, secondEnd, samples.size()), 0) << "silence after";
    EXPECT_NEAR(zeroCrossings(samples, 0, firstEnd), 100, 1.5);
    EXPECT_NEAR(zeroCrossings(samples, secondStart, secondEnd), 150, 1.5);
    EXPECT_GT(peakIn(samples, secondStart, secondStart + 200), 4000) << "the second tone starts on time";
}

TEST(ToneRender, RollRunsBackToBackWithoutLosingSamplesOrLevel) {
    const int rate = 48000;
    const double frequencies[] = {1000, 1300, 1600, 1900, 2100};
    std::vector<ToneSegment> roll;
    for (double f : frequencies) roll.push_back({f, kTick});
    const auto samples = renderTones(roll, rate);

    // Five ticks however each tick rounds to samples.
    ASSERT_EQ(samples.size(), samplesFor(5 * kTick, rate));
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(frequencies[k]);
        const std::size_t start = samplesFor(k * kTick, rate);
        const std::size_t end = samplesFor((k + 1) * kTick, rate);
        EXPECT_NEAR(zeroCrossings(samples, start, end), 2 * frequencies[k] * kTick, 1.5);
        if (k > 0) {
            // No fade at a joint: the wave is at full level on both sides.
            EXPECT_GT(peakIn(samples, start - 24, start), 7000);
            EXPECT_GT(peakIn(samples, start, start + 24), 7000);
        }
    }
}

TEST(ToneRender, RunStartsAndEndsWithoutAClick) {
    const ToneSegment tone{1000, kTick};
    const auto samples = renderTones({&tone, 1}, 48000);
    ASSERT_GT(samples.size(), 200u);
    // A square wave that jumps straight to full level clicks; it rises instead.
    EXPECT_LT(std::abs(samples.front()), 500);
    EXPECT_LT(std::abs(samples.back()), 500);
    EXPECT_LT(peakIn(samples, 0, 10), 1500);
    EXPECT_LT(peakIn(samples, samples.size() - 10, samples.size()), 1500);
}

TEST(ToneQueue, FadeOutStopsWithinTwoMillisecondsAndDropsTheRest) {
    ToneQueue queue(48000);
    queue.add(1000, 1.0);
    queue.add(1300, 1.0);
    std::vector<std::int16_t> before(4800);
    queue.render(before);
    queue.fadeOut();
    EXPECT_LE(queue.queuedSamples(), 96) << "2 ms at 48 kHz";

    std::vector<std::int16_t> after(4800);
    queue.render(after);
    EXPECT_TRUE(queue.idle());
    EXPECT_EQ(peakIn(after, 96, after.size()), 0);
    // The fade takes the level down from where it was, not in one jump.
    EXPECT_GT(peakIn(after, 0, 10), 6000);
    EXPECT_LT(peakIn(after, 86, 96), 1000);
}

TEST(ToneQueue, LeadGoesBeforeARunButNotBetweenItsTones) {
    const int rate = 48000;
    const std::size_t lead = samplesFor(0.03, rate);
    const std::size_t tone = samplesFor(kTick, rate);
    ToneQueue queue(rate, 0.03);
    queue.add(1000, kTick);
    EXPECT_EQ(queue.queuedSamples(), static_cast<std::int64_t>(lead + tone));

    // The next tone arrives while the first is still sounding, as the
    // console starts it a little before the first one ends.
    std::vector<std::int16_t> samples(lead + tone + tone + 2000);
    const std::size_t early = lead + tone - 160;
    queue.render({samples.data(), early});
    queue.add(1300, kTick);
    queue.render({samples.data() + early, samples.size() - early});

    EXPECT_EQ(peakIn(samples, 0, lead), 0);
    EXPECT_GT(peakIn(samples, lead, lead + 100), 4000);
    EXPECT_NEAR(zeroCrossings(samples, lead + tone, lead + 2 * tone), 2 * 1300 * kTick, 1.5);
    EXPECT_GT(peakIn(samples, lead + tone, lead + tone + 24), 7000) << "back to back, no second lead";
    EXPECT_EQ(peakIn(samples, lead + 2 * tone + 1, samples.size()), 0);
}

TEST(ToneQueue, FallingFarBehindStartsAfresh) {
    const int rate = 8000;
    ToneQueue queue(rate, 0.0, 1.0);
    queue.add(500, 3.0);
    std::vector<std::int16_t> some(800);
    queue.render(some);
    // 2.9 s still waiting: more than the second allowed, so it goes and the
    // new tone follows a short fade.
    queue.add(700, 0.5);
    EXPECT_LT(queue.queuedSamples(), static_cast<std::int64_t>(samplesFor(0.51, rate)));
    EXPECT_GE(queue.queuedSamples(), static_cast<std::int64_t>(samplesFor(0.5, rate)));
}

}  // namespace
}  // namespace kazoot
