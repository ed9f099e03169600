#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kazoot {

// One screen cell: character code (code page 437) in the low byte, attribute
// in the high byte (bits 0-3 foreground, 4-6 background, 7 blink).
using Cell = std::uint16_t;

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr int kCellCount = kRows * kColumns;  // 2000 cells, 4000 bytes

// The whole text screen, row after row; cell (r, c) is entry (r-1)*80 + (c-1).
using CellGrid = std::array<Cell, kCellCount>;

// One key as the PC keyboard reports it: an ordinary key carries its
// character code, an extended key (arrows, Home, Insert, ...) its scan code.
struct HostKey {
    bool extended = false;
    std::uint8_t code = 0;

    // The key string of the console: one character, or NUL and the scan code.
    std::string keyString() const {
        return extended ? std::string{'\0', static_cast<char>(code)} : std::string(1, static_cast<char>(code));
    }
    friend bool operator==(const HostKey&, const HostKey&) = default;
};

// How a print job went, as the printer would report it.
enum class PrinterStatus {
    ok,
    unavailable,  // no spooler or printer to talk to
    timeout,      // printer not ready
    outOfPaper,
    fault,    // write fault
    ioError,  // anything else
};

// A printer status with, on a failure, a line in a person's words saying why.
struct PrinterResult {
    PrinterStatus status = PrinterStatus::ok;
    std::string detail;
};

// The console bell: the PC's 800 Hz beep of a quarter second.
constexpr double kBellFrequencyHz = 800.0;
constexpr double kBellSeconds = 0.25;

// What differs between a real terminal and a test. The Console owns the game's
// model (grid, cursor, colours, key strings, random state, tone timing) and
// calls these few operations; game code never calls a host.
//
// Any call may throw ProgramExit when the host has been told to stop (an
// interrupt key, a closed terminal, a termination signal); the program entry
// catches it.
class Host {
public:
    Host() = default;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    virtual ~Host() = default;

    // Bring the cell grid to the display. Called before every wait; the host
    // may compare with what it showed last and send only the difference.
    // Does not keep a reference to the grid.
    virtual void present(const CellGrid& cells) = 0;

    // The oldest key struck and not yet taken, if any. Never waits.
    virtual std::optional<HostKey> pollKey() = 0;

    // Give the processor up for at most `seconds`, returning early when a key
    // arrives. `seconds` may be +infinity: sleep until a key (or an event the
    // host must act on, such as a resize it redraws for) arrives, with no
    // wake-up on a schedule; the console asks for that when the game waits
    // for a key, and for the exact time left in a pause. A
    // key already waiting before the call does not end it. On a virtual clock
    // this advances the clock instead.
    virtual void idle(double seconds) = 0;

    // Local time of day in seconds since midnight, with its fraction.
    virtual double secondsSinceMidnight() = 0;

    // A steady clock in seconds from an arbitrary origin; never goes back.
    virtual double steadySeconds() = 0;

    // Start sounding a square wave of `frequencyHz` for `seconds`, right after
    // whatever the host is still sounding. Returns at once.
    virtual void startTone(double frequencyHz, double seconds) = 0;

    // Stop any sound at once and drop what is waiting to be sounded.
    virtual void silence() = 0;

    // The console bell: a short tone of fixed pitch (about 800 Hz for a
    // quarter second), or the terminal's own bell where there is no sound.
    virtual void bell() = 0;

    // Send bytes of the current print job to the printer. The first call opens
    // the job. Returns how it went; on a failure the job is abandoned.
    virtual PrinterResult printerSend(std::string_view bytes) = 0;

    // Hand the current print job over whole (to the spooler). A call with no
    // job open does nothing and reports ok.
    virtual PrinterResult printerFinish() = 0;
};

}  // namespace kazoot
