#include "hosts/scripted/scripted_host.h"

#include <algorithm>
#include <cmath>

namespace kazoot {

// Local time of day on the virtual clock.
double VirtualClock::secondsSinceMidnight() { return std::fmod(startOfDay_ + seconds_, 86400.0); }

void RecordedTones::startTone(double frequencyHz, double seconds) {
    tones_.push_back({clock_.now(), frequencyHz, seconds});
}

void RecordedTones::silence() { silences_.push_back(clock_.now()); }

bool RecordedTones::bell() {
    bells_.push_back(clock_.now());
    return true;
}

// Drop the open job and report `result`.
PrinterResult RecordedPrinter::abandon(PrinterResult result) {
    jobOpen_ = false;
    job_.clear();
    return result;
}

// Record printed bytes, or fail as the test asked.
PrinterResult RecordedPrinter::send(std::string_view bytes) {
    if (failure_ != PrinterStatus::ok) return abandon({failure_, "the test's printer failed"});
    jobOpen_ = true;
    job_ += bytes;
    printed_ += bytes;
    return {};
}

// Close the job and keep it.
PrinterResult RecordedPrinter::finish(const StopRequested& stopRequested) {
    if (!jobOpen_) return {};
    if (stopRequested && stopRequested()) return abandon({PrinterStatus::ioError, "the test asked the game to stop"});
    if (failure_ != PrinterStatus::ok) return abandon({failure_, "the test's printer failed"});
    jobs_.push_back(std::move(job_));
    job_.clear();
    jobOpen_ = false;
    return {};
}

ScriptedHost::ScriptedHost(double startSecondsSinceMidnight)
    : ScriptedServices(startSecondsSinceMidnight),
      Host(HostServices{virtualClock, recordedTones, recordedPrinter}) {}

// Ordinary keys, one per character, available at once.
void ScriptedHost::type(std::string_view characters) {
    for (char ch : characters) press(HostKey{false, static_cast<std::uint8_t>(ch)});
}

// One key, available at once (after any keys scripted before it).
void ScriptedHost::press(HostKey key) {
    const double at = keys_.empty() ? now() : std::max(now(), keys_.back().atSeconds);
    keys_.push_back({at, key});
}

// One key that arrives at a given time of the steady clock.
void ScriptedHost::pressAt(double atSeconds, HostKey key) { keys_.push_back({atSeconds, key}); }

// A stop the test asked for ends the game here.
void ScriptedHost::throwIfStopped() const {
    if (stop_) throw *stop_;
}

// Remember what the program showed.
void ScriptedHost::present(const CellGrid& cells) {
    throwIfStopped();
    presented_ = cells;
    ++presentCount_;
}

// The oldest scripted key, once its time has come.
std::optional<HostKey> ScriptedHost::pollKey() {
    throwIfStopped();
    if (keys_.empty() || keys_.front().atSeconds > now()) return std::nullopt;
    HostKey key = keys_.front().key;
    keys_.pop_front();
    idleSinceKey_ = 0.0;
    return key;
}

// Move the virtual clock on, up to the next key's arrival.
void ScriptedHost::idle(double seconds) {
    throwIfStopped();
    double step = std::max(seconds, 0.0);
    if (!keys_.empty() && keys_.front().atSeconds > now()) step = std::min(step, keys_.front().atSeconds - now());
    // Asked to sleep until a key with none to come: run to the idle limit.
    if (keys_.empty() && std::isinf(step)) step = idleLimitSeconds_ - idleSinceKey_ + 1e-9;
    virtualClock.advance(step);
    if (keys_.empty()) {
        idleSinceKey_ += step;
        if (idleSinceKey_ > idleLimitSeconds_) throw ScriptExhausted{now()};
    }
}

}  // namespace kazoot
