#pragma once

#include <array>
#include <cstdint>
#include <functional>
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

// The time as the machine tells it. Built once for the run and handed to
// the host; the scripted host's moves only while the program waits.
class Clock {
public:
    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    virtual ~Clock() = default;

    // Local time of day in seconds since midnight, with its fraction.
    virtual double secondsSinceMidnight() = 0;

    // A steady clock in seconds from an arbitrary origin; never goes back.
    virtual double steadySeconds() = 0;
};

// Square-wave tones and the bell: the sound card, the page's audio, a record
// in tests, or nothing when the player asked for silence. Returns at once,
// but for the first bell (below).
class ToneOutput {
public:
    ToneOutput() = default;
    ToneOutput(const ToneOutput&) = delete;
    ToneOutput& operator=(const ToneOutput&) = delete;
    virtual ~ToneOutput() = default;

    // Start sounding a square wave of `frequencyHz` for `seconds`, right after
    // whatever is still sounding. Returns at once.
    virtual void startTone(double frequencyHz, double seconds) = 0;

    // Stop any sound at once and drop what is waiting to be sounded.
    virtual void silence() = 0;

    // Sound the console bell (kBellFrequencyHz for kBellSeconds) after what is
    // still sounding. False when there is nothing to sound it on (muted, no
    // sound card): the host's own bell rings instead. The first call may wait
    // a moment to learn whether a sound card is there.
    virtual bool bell() = 0;
};

// The printer: one print job per form, handed over whole.
class Printer {
public:
    // True once the game must end; see Host::stopRequested.
    using StopRequested = std::function<bool()>;

    Printer() = default;
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;
    virtual ~Printer() = default;

    // Add bytes to the current print job; the first call opens it. Returns
    // how it went; on a failure the job is abandoned. Never waits.
    virtual PrinterResult send(std::string_view bytes) = 0;

    // Hand the current job over whole and wait until it is taken. A call with
    // no job open does nothing and reports ok. The wait asks `stopRequested`
    // at least every tenth of a second (and whenever a signal arrives); once
    // it says yes the job is abandoned within a second and reported as an
    // ioError.
    virtual PrinterResult finish(const StopRequested& stopRequested) = 0;
};

// The services a host runs with, built once by the program entry (or a
// test) and outliving the host.
struct HostServices {
    Clock& clock;
    ToneOutput& tones;
    Printer& printer;
};

// What each way of showing the game (terminal, window, web page, a test's
// script) must do itself: show the grid, deliver keys, give the processor up
// while the game waits. The Console owns the game's model (grid, cursor,
// colours, key strings, random state, tone timing) and calls these few
// operations and the services the host was built with; game code never calls
// a host.
//
// present, pollKey and idle may throw ProgramExit when the host has been told
// to stop (an interrupt key, a closed terminal or window, a termination
// signal); the program entry catches it.
class Host {
public:
    explicit Host(HostServices services) : services_(services) {}
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    virtual ~Host() = default;

    // The services this host was built with.
    Clock& clock() const { return services_.clock; }
    ToneOutput& toneOutput() const { return services_.tones; }
    Printer& printer() const { return services_.printer; }

    // Bring the cell grid to the display. Called before every wait; the host
    // may compare with what it showed last and send only the difference.
    // Does not keep a reference to the grid.
    virtual void present(const CellGrid& cells) = 0;

    // The oldest key struck and not yet taken, if any. Never waits.
    virtual std::optional<HostKey> pollKey() = 0;

    // Give the processor up for at most `seconds` of clock().steadySeconds(),
    // returning early when a key arrives. `seconds` may be +infinity: sleep
    // until a key (or an event the host must act on, such as a resize it
    // redraws for) arrives, with no wake-up on a schedule; the console asks
    // for that when the game waits for a key, and for the exact time left in
    // a pause. A key already waiting before the call does not end it. On a
    // virtual clock this advances the clock instead.
    virtual void idle(double seconds) = 0;

    // The display's own bell, rung when the tone output has nothing to sound
    // the bell on (a terminal's BEL). A host without one does nothing.
    virtual void bell() = 0;

    // Whether the game must end now (a stop signal, an interrupt key, a
    // closed terminal or window). Never waits, and looks after the display
    // meanwhile (a window takes its events and redraws), so a wait outside
    // the host, such as a print job's, can ask it every tenth of a second
    // and the display stays alive. Once it says yes, the next present,
    // pollKey or idle throws ProgramExit.
    virtual bool stopRequested() = 0;

    // Let idle end, besides, while descriptor `fd` is readable (-1: no
    // more), for news that comes from elsewhere than the keyboard, such as a
    // room's screen from the network. The caller empties the descriptor; the
    // host only looks. False from a host that cannot watch one (the default):
    // the caller must then wait in short idles of its own.
    virtual bool wakeOnReadable(int fd) {
        (void)fd;
        return false;
    }

    // Why the game just let a key do nothing (a refused pass, a full name
    // field), in a person's words and in plain ASCII, for a host that can say
    // it outside the game's screen: the page's status line, the window's
    // title. The screen itself never shows it; the game may ring the bell
    // beside it as before. Called as often as keys are refused; never waits.
    // The reason stands until the next key is struck. By default nothing.
    virtual void keyRefused(std::string_view /*reason*/) {}

private:
    HostServices services_;
};

}  // namespace kazoot
