#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"
#include "console/program_exit.h"

namespace kazoot {

// Thrown by the scripted host when the program waits for a key that the
// script will never deliver: the test has run out of keys.
struct ScriptExhausted {
    double atSeconds = 0;
};

// A clock that moves only when told to (the scripted host's idle moves it).
class VirtualClock : public Clock {
public:
    explicit VirtualClock(double startSecondsSinceMidnight) : startOfDay_(startSecondsSinceMidnight) {}

    // The local time of day, counted on from the start's, round midnight.
    double secondsSinceMidnight() override;
    double steadySeconds() override { return seconds_; }

    double now() const { return seconds_; }
    void advance(double seconds) { seconds_ += seconds; }

private:
    double startOfDay_;
    double seconds_ = 0.0;
};

// A tone output that keeps what it was asked to sound, with the time.
class RecordedTones : public ToneOutput {
public:
    struct Tone {
        double atSeconds;  // steady clock when the tone was started
        double frequencyHz;
        double seconds;
    };

    explicit RecordedTones(const VirtualClock& clock) : clock_(clock) {}

    void startTone(double frequencyHz, double seconds) override;
    void silence() override;
    // Recorded; there is always a bell to ring.
    bool bell() override;

    const std::vector<Tone>& tones() const { return tones_; }
    const std::vector<double>& bells() const { return bells_; }
    const std::vector<double>& silences() const { return silences_; }

private:
    const VirtualClock& clock_;
    std::vector<Tone> tones_;
    std::vector<double> bells_;
    std::vector<double> silences_;
};

// A printer that keeps each job, or fails as the test asks.
class RecordedPrinter : public Printer {
public:
    PrinterResult send(std::string_view bytes) override;
    // Never waits; a stop requested already abandons the job.
    PrinterResult finish(const StopRequested& stopRequested) override;

    // Failure to report from now on (ok to stop failing).
    void fail(PrinterStatus status) { failure_ = status; }
    const std::string& printed() const { return printed_; }
    const std::vector<std::string>& jobs() const { return jobs_; }

private:
    PrinterResult abandon(PrinterResult result);

    std::string printed_;
    std::string job_;
    bool jobOpen_ = false;
    std::vector<std::string> jobs_;
    PrinterStatus failure_ = PrinterStatus::ok;
};

// The scripted host's services, built before the Host that refers to them
// (a base of ScriptedHost, ahead of Host).
struct ScriptedServices {
    explicit ScriptedServices(double startSecondsSinceMidnight)
        : virtualClock(startSecondsSinceMidnight),
          recordedTones(virtualClock) {}

    VirtualClock virtualClock;
    RecordedTones recordedTones;
    RecordedPrinter recordedPrinter;
};

// A host for tests: a virtual clock that moves only while the program waits,
// scripted keys, and a record of tones, bells and printed bytes. Nothing here
// sleeps or touches a terminal.
class ScriptedHost : private ScriptedServices, public Host {
public:
    using Tone = RecordedTones::Tone;

    // The virtual clock starts at this local time of day (default 10:00).
    explicit ScriptedHost(double startSecondsSinceMidnight = 36000.0);

    // --- the script ------------------------------------------------------------

    // Ordinary keys, one per character, available at once.
    void type(std::string_view characters);
    // One key, available at once.
    void press(HostKey key);
    // One extended key by scan code (72 up, 80 down, 75 left, 77 right, ...).
    void pressExtended(std::uint8_t scanCode) { press(HostKey{true, scanCode}); }
    // One key that arrives when the steady clock reaches `atSeconds`.
    void pressAt(double atSeconds, HostKey key);
    // Keys still waiting to be read (arrived or not).
    std::size_t keysLeft() const { return keys_.size(); }
    // How long the program may wait with no key left before the test fails
    // with ScriptExhausted (virtual seconds).
    void setIdleLimit(double seconds) { idleLimitSeconds_ = seconds; }
    // Printer failure to report from now on (ok to stop failing).
    void failPrinter(PrinterStatus status) { recordedPrinter.fail(status); }
    // From now on the game must end, as after a stop signal: stopRequested
    // says so, and the next present, pollKey or idle throws `exit`.
    void requestStop(ProgramExit exit) { stop_ = std::move(exit); }

    // --- what the program did -----------------------------------------------------

    double now() const { return virtualClock.now(); }
    void advance(double seconds) { virtualClock.advance(seconds); }
    const std::vector<Tone>& tones() const { return recordedTones.tones(); }
    const std::vector<double>& bells() const { return recordedTones.bells(); }
    const std::vector<double>& silences() const { return recordedTones.silences(); }
    // Bytes sent to the printer, all jobs together.
    const std::string& printed() const { return recordedPrinter.printed(); }
    // Bytes of each finished print job.
    const std::vector<std::string>& printJobs() const { return recordedPrinter.jobs(); }
    // The reasons the game gave for keys that did nothing, in order.
    const std::vector<std::string>& refusals() const { return refusals_; }
    int presentCount() const { return presentCount_; }
    // The grid as it was last presented.
    const CellGrid& presented() const { return presented_; }

    // --- Host ------------------------------------------------------------------------

    void present(const CellGrid& cells) override;
    std::optional<HostKey> pollKey() override;
    // Moves the virtual clock on, up to the next key's arrival.
    void idle(double seconds) override;
    // Never rung: the recorded tones always have the bell.
    void bell() override {}
    bool stopRequested() override { return stop_.has_value(); }
    void keyRefused(std::string_view reason) override { refusals_.emplace_back(reason); }

private:
    struct TimedKey {
        double atSeconds;
        HostKey key;
    };

    void throwIfStopped() const;

    double idleSinceKey_ = 0.0;
    double idleLimitSeconds_ = 3600.0;
    std::deque<TimedKey> keys_;
    std::optional<ProgramExit> stop_;
    int presentCount_ = 0;
    std::vector<std::string> refusals_;
    CellGrid presented_{};
};

}  // namespace kazoot
