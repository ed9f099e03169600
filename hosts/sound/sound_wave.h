#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <span>
#include <vector>

namespace kazoot {

// One stretch of sound: a square wave of `frequencyHz`, or a rest (silence)
// when the frequency is 0.
struct ToneSegment {
    double frequencyHz = 0.0;
    double seconds = 0.0;
};

// The speaker's tones as 16-bit mono samples, rendered a buffer at a time.
// Tones added back to back play back to back, the wave running on unbroken
// from one into the next; a run of tones fades in from silence and out to
// silence over a couple of milliseconds so that it starts and stops without a
// click. Not thread-safe: the sound output locks around every call.
class ToneQueue {
public:
    // `leadSeconds` of silence go before a tone added while nothing is
    // sounding, so that the next tone of a run, started a little late, still
    // finds the one before it playing. When more than `maxQueuedSeconds` are
    // waiting as a tone is added, the sound has fallen behind: what is queued
    // is dropped and the run starts afresh.
    explicit ToneQueue(int sampleRate, double leadSeconds = 0.0,
                       double maxQueuedSeconds = std::numeric_limits<double>::infinity());

    // Queue a tone (or a rest, frequency 0) right after what is queued.
    void add(double frequencyHz, double seconds);
    // Stop at once: fade the sounding tone out within the ramp and drop the rest.
    void fadeOut();
    // Samples still to be rendered.
    std::int64_t queuedSamples() const;
    // Whether nothing is queued or sounding.
    bool idle() const { return segments_.empty(); }
    // Fill `out` with the next samples; silence once the queue runs dry.
    void render(std::span<std::int16_t> out);

    int sampleRate() const { return sampleRate_; }

private:
    struct Segment {
        double frequencyHz = 0.0;
        std::int64_t length = 0;   // in samples
        std::int64_t done = 0;     // samples rendered so far
        bool rampIn = false;       // starts from silence
        bool rampOut = false;      // ends in silence
        bool tailDecided = false;  // rampOut is settled
        bool fading = false;       // cut short by fadeOut
    };

    // One sample of the front segment, moving the wave on.
    std::int16_t nextSample(Segment& segment, bool nextIsTone);

    int sampleRate_;
    std::int64_t rampSamples_;
    std::int64_t leadSamples_;
    double maxQueuedSamples_;
    std::deque<Segment> segments_;
    double phase_ = 0.0;        // position in the current wave period, 0 <= phase < 1
    double lengthCarry_ = 0.0;  // rounding left over from the last segment's length
    bool sounding_ = false;     // the last sample rendered was part of a tone that runs on
};

// Render tones and rests one after the other into samples, as the speaker
// would play them with nothing else queued.
std::vector<std::int16_t> renderTones(std::span<const ToneSegment> segments, int sampleRate);

}  // namespace kazoot
