#include "hosts/scripted/scripted_host.h"

#include <algorithm>
#include <cmath>

namespace kazoot {

ScriptedHost::ScriptedHost(double startSecondsSinceMidnight) : startOfDay_(startSecondsSinceMidnight) {}

// Ordinary keys, one per character, available at once.
void ScriptedHost::type(std::string_view characters) {
    for (char ch : characters) press(HostKey{false, static_cast<std::uint8_t>(ch)});
}

// One key, available at once (after any keys scripted before it).
void ScriptedHost::press(HostKey key) {
    const double at = keys_.empty() ? steadySeconds_ : std::max(steadySeconds_, keys_.back().atSeconds);
    keys_.push_back({at, key});
}

// One key that arrives at a given time of the steady clock.
void ScriptedHost::pressAt(double atSeconds, HostKey key) { keys_.push_back({atSeconds, key}); }

// Remember what the program showed.
void ScriptedHost::present(const CellGrid& cells) {
    presented_ = cells;
    ++presentCount_;
}

// The oldest scripted key, once its time has come.
std::optional<HostKey> ScriptedHost::pollKey() {
    if (keys_.empty() || keys_.front().atSeconds > steadySeconds_) return std::nullopt;
    HostKey key = keys_.front().key;
    keys_.pop_front();
    idleSinceKey_ = 0.0;
    return key;
}

// Move the virtual clock on, up to the next key's arrival.
void ScriptedHost::idle(double seconds) {
    double step = std::max(seconds, 0.0);
    if (!keys_.empty() && keys_.front().atSeconds > steadySeconds_) {
        step = std::min(step, keys_.front().atSeconds - steadySeconds_);
    }
    // Asked to sleep until a key with none to come: run to the idle limit.
    if (keys_.empty() && std::isinf(step)) step = idleLimitSeconds_ - idleSinceKey_ + 1e-9;
    steadySeconds_ += step;
    if (keys_.empty()) {
        idleSinceKey_ += step;
        if (idleSinceKey_ > idleLimitSeconds_) throw ScriptExhausted{steadySeconds_};
    }
}

// Local time of day on the virtual clock.
double ScriptedHost::secondsSinceMidnight() { return std::fmod(startOfDay_ + steadySeconds_, 86400.0); }

void ScriptedHost::startTone(double frequencyHz, double seconds) {
    tones_.push_back({steadySeconds_, frequencyHz, seconds});
}

void ScriptedHost::silence() { silences_.push_back(steadySeconds_); }

void ScriptedHost::bell() { bells_.push_back(steadySeconds_); }

// Record printed bytes, or fail as the test asked.
PrinterResult ScriptedHost::printerSend(std::string_view bytes) {
    if (printerFailure_ != PrinterStatus::ok) {
        jobOpen_ = false;
        job_.clear();
        return {printerFailure_, "the test's printer failed"};
    }
    jobOpen_ = true;
    job_ += bytes;
    printed_ += bytes;
    return {};
}

// Close the job and keep it.
PrinterResult ScriptedHost::printerFinish() {
    if (!jobOpen_) return {};
    if (printerFailure_ != PrinterStatus::ok) {
        jobOpen_ = false;
        job_.clear();
        return {printerFailure_, "the test's printer failed"};
    }
    jobs_.push_back(std::move(job_));
    job_.clear();
    jobOpen_ = false;
    return {};
}

}  // namespace kazoot
