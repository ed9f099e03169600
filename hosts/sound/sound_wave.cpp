#include "hosts/sound/sound_wave.h"

#include <algorithm>
#include <cmath>

namespace kazoot {

namespace {

constexpr double kPeak = 8192.0;  // a quarter of full scale: a square wave is loud at any level
constexpr double kRampSeconds =
    0.002;  // fade in and out over 2 ms: short enough to go unheard, long enough not to click

// The running integral of a square wave of period 1 that is +1 over the first
// half of each period and -1 over the second: a triangle wave.
double squareIntegral(double cycles) {
    const double within = cycles - std::floor(cycles);
    return within < 0.5 ? within : 1.0 - within;
}

// The square wave averaged over one sample that starts at `phase` and spans
// `step` periods. Averaging puts each edge at its true place between two
// samples instead of snapping it to one, which keeps the pitch clean.
double squareAverage(double phase, double step) {
    return (squareIntegral(phase + step) - squareIntegral(phase)) / step;
}

}  // namespace

ToneQueue::ToneQueue(int sampleRate, double leadSeconds, double maxQueuedSeconds)
    : sampleRate_(sampleRate),
      rampSamples_(std::llround(kRampSeconds * sampleRate)),
      leadSamples_(std::llround(std::max(leadSeconds, 0.0) * sampleRate)),
      maxQueuedSamples_(maxQueuedSeconds * sampleRate) {}

// Queue a tone or a rest right after what is queued.
void ToneQueue::add(double frequencyHz, double seconds) {
    if (!segments_.empty() && static_cast<double>(queuedSamples()) > maxQueuedSamples_) fadeOut();
    if (segments_.empty()) lengthCarry_ = 0.0;
    if (frequencyHz > 0 && leadSamples_ > 0 && (segments_.empty() || segments_.back().fading)) {
        Segment lead;
        lead.length = leadSamples_;
        segments_.push_back(lead);
    }
    // Round each end to a sample, not each length, so a run of tones keeps
    // its total length however many tones it has.
    const double exact = std::max(seconds, 0.0) * sampleRate_ + lengthCarry_;
    const std::int64_t length = std::llround(exact);
    if (length <= 0) return;
    lengthCarry_ = exact - static_cast<double>(length);
    Segment segment;
    segment.frequencyHz = std::max(frequencyHz, 0.0);
    segment.length = length;
    segments_.push_back(segment);
}

// Stop at once: the sounding tone fades out within the ramp; the rest goes.
void ToneQueue::fadeOut() {
    if (segments_.empty()) return;
    Segment front = segments_.front();
    segments_.clear();
    const bool audible = front.frequencyHz > 0 && (front.done > 0 || sounding_);
    if (!audible) {
        sounding_ = false;
        return;
    }
    const std::int64_t remaining = front.length - front.done;
    const bool alreadyEnding = front.tailDecided && front.rampOut && remaining <= rampSamples_;
    if (!alreadyEnding) front.length = front.done + std::max<std::int64_t>(rampSamples_, 1);
    front.rampOut = true;
    front.tailDecided = true;
    front.fading = true;
    segments_.push_back(front);
}

// Samples still to be rendered.
std::int64_t ToneQueue::queuedSamples() const {
    std::int64_t total = 0;
    for (const Segment& segment : segments_) total += segment.length - segment.done;
    return total;
}

// One sample of `segment`, moving the wave on.
std::int16_t ToneQueue::nextSample(Segment& segment, bool nextIsTone) {
    if (segment.frequencyHz <= 0) {
        ++segment.done;
        sounding_ = false;
        return 0;
    }
    if (segment.done == 0) {
        // A tone that follows a sounding one carries its wave on; one that
        // starts from silence starts at the beginning of a period.
        segment.rampIn = !sounding_;
        if (segment.rampIn) phase_ = 0.0;
    }
    const std::int64_t remaining = segment.length - segment.done;
    if (!segment.tailDecided && remaining <= std::max<std::int64_t>(rampSamples_, 1)) {
        segment.rampOut = !nextIsTone;
        segment.tailDecided = true;
    }
    double envelope = 1.0;
    if (rampSamples_ > 0) {
        const double ramp = static_cast<double>(rampSamples_);
        if (segment.rampIn) envelope = std::min(envelope, (static_cast<double>(segment.done) + 0.5) / ramp);
        if (segment.rampOut) envelope = std::min(envelope, (static_cast<double>(remaining) - 0.5) / ramp);
    }
    const double step = segment.frequencyHz / sampleRate_;
    const double value = squareAverage(phase_, step) * envelope * kPeak;
    phase_ += step;
    phase_ -= std::floor(phase_);
    ++segment.done;
    sounding_ = !(segment.done == segment.length && segment.rampOut);
    return static_cast<std::int16_t>(std::lround(value));
}

// Fill `out` with the next samples; silence once the queue runs dry.
void ToneQueue::render(std::span<std::int16_t> out) {
    std::size_t at = 0;
    while (at < out.size() && !segments_.empty()) {
        Segment& front = segments_.front();
        const bool nextIsTone = segments_.size() > 1 && segments_[1].frequencyHz > 0;
        while (at < out.size() && front.done < front.length) out[at++] = nextSample(front, nextIsTone);
        if (front.done >= front.length) segments_.pop_front();
    }
    if (segments_.empty()) sounding_ = false;
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), std::int16_t{0});
}

// Render tones and rests one after the other, as the speaker plays them.
std::vector<std::int16_t> renderTones(std::span<const ToneSegment> segments, int sampleRate) {
    ToneQueue queue(sampleRate);
    for (const ToneSegment& segment : segments) queue.add(segment.frequencyHz, segment.seconds);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(queue.queuedSamples()));
    queue.render(samples);
    return samples;
}

}  // namespace kazoot
