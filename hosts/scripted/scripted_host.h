#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"

namespace kazoot {

// Thrown by the scripted host when the program waits for a key that the
// script will never deliver: the test has run out of keys.
struct ScriptExhausted {
    double atSeconds = 0;
};

// A host for tests: a virtual clock that moves only while the program waits,
// scripted keys, and a record of tones, bells and printed bytes. Nothing here
// sleeps or touches a terminal.
class ScriptedHost : public Host {
public:
    struct Tone {
        double atSeconds;  // steady clock when the tone was started
        double frequencyHz;
        double seconds;
    };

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
    void failPrinter(PrinterStatus status) { printerFailure_ = status; }

    // --- what the program did -----------------------------------------------------

    double now() const { return steadySeconds_; }
    void advance(double seconds) { steadySeconds_ += seconds; }
    const std::vector<Tone>& tones() const { return tones_; }
    const std::vector<double>& bells() const { return bells_; }
    const std::vector<double>& silences() const { return silences_; }
    // Bytes sent to the printer, all jobs together.
    const std::string& printed() const { return printed_; }
    // Bytes of each finished print job.
    const std::vector<std::string>& printJobs() const { return jobs_; }
    int presentCount() const { return presentCount_; }
    // The grid as it was last presented.
    const CellGrid& presented() const { return presented_; }

    // --- Host ------------------------------------------------------------------------

    void present(const CellGrid& cells) override;
    std::optional<HostKey> pollKey() override;
    void idle(double seconds) override;
    double secondsSinceMidnight() override;
    double steadySeconds() override { return steadySeconds_; }
    void startTone(double frequencyHz, double seconds) override;
    void silence() override;
    void bell() override;
    PrinterResult printerSend(std::string_view bytes) override;
    PrinterResult printerFinish() override;

private:
    struct TimedKey {
        double atSeconds;
        HostKey key;
    };

    double startOfDay_;
    double steadySeconds_ = 0.0;
    double idleSinceKey_ = 0.0;
    double idleLimitSeconds_ = 3600.0;
    std::deque<TimedKey> keys_;
    std::vector<Tone> tones_;
    std::vector<double> bells_;
    std::vector<double> silences_;
    std::string printed_;
    std::string job_;
    bool jobOpen_ = false;
    std::vector<std::string> jobs_;
    PrinterStatus printerFailure_ = PrinterStatus::ok;
    int presentCount_ = 0;
    CellGrid presented_{};
};

}  // namespace kazoot
