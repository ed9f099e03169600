#pragma once

#include <cstdio>
#include <deque>
#include <optional>

#include "console/host.h"
#include "hosts/sound/sound.h"
#include "hosts/spooler/spooler.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/terminal_signals.h"
#include "hosts/terminal/terminal_style.h"

struct screen;  // curses' SCREEN

namespace kazoot {

// The host players use: the game's 80 x 25 grid on a real terminal through
// ncursesw, keys from its keyboard, tones and the bell through SoundOutput,
// printing through the system's spooler.
//
// Construction takes the terminal over (raw keys, hidden cursor, the
// alternate screen, flow control off so that Ctrl+S and Ctrl+Q reach the
// game); destruction gives it back exactly as it was. Ctrl+C,
// SIGTERM, SIGHUP and a terminal that goes away end the game: the next
// present, pollKey or idle throws ProgramExit (status 128 + the signal), and
// the destructor, reached as the exception unwinds to main, restores the
// terminal. There is one TerminalHost at a time.
class TerminalHost : public Host {
public:
    // The terminal on standard input and output (or on the given descriptors,
    // which stay open and are not closed). Throws std::runtime_error when the
    // terminal cannot be used. A muted host never opens the sound device: no
    // tones, and the bell is the terminal's.
    explicit TerminalHost(bool mute = false);
    TerminalHost(int inputFd, int outputFd, bool mute = false);
    ~TerminalHost() override;

    // Draws only what changed since the last call, centred in a larger
    // terminal; waits here while the terminal is smaller than 80 x 25 (keys
    // struck meanwhile are dropped: the game's screen is not showing).
    void present(const CellGrid& cells) override;
    // Keys struck meanwhile are kept in order, decoded whole (KeyDecoder).
    std::optional<HostKey> pollKey() override;
    // Sleeps in one ppoll until the time is up (never, for +infinity), a
    // new key is decoded, the terminal changes size (it is redrawn) or a
    // stop signal comes (ProgramExit). Nothing wakes it on a schedule; the
    // only timer besides `seconds` is the wait for the rest of an escape
    // sequence.
    void idle(double seconds) override;
    double secondsSinceMidnight() override;
    double steadySeconds() override;
    void startTone(double frequencyHz, double seconds) override;
    void silence() override;
    void bell() override;
    PrinterResult printerSend(std::string_view bytes) override;
    PrinterResult printerFinish() override;

    // With this many keys waiting unread the host stops reading the
    // terminal, which holds the rest (a paste is not lost, only slowed).
    static constexpr std::size_t kKeyQueueLimit = 1024;

private:
    void closeHandles();
    enum class Wake { timeUp, input, signal };

    void setUpColors();
    void turnFlowControlOff();
    void throwIfStopped() const;
    void letSignalsIn();
    bool noteResize();
    Wake sleepFor(double seconds, bool watchInput);
    int bytesWaiting();
    void readInput();
    void expireHeldBytes();
    void render(const CellGrid& cells);
    void waitUntilLargeEnough();
    void showTooSmall(int rows, int columns);
    void drawCell(int y, int x, Cell cell);

    int inputFd_;
    int outputFd_;
    SignalCatcher signals_;  // before curses and sound, so curses and sound find the game's handlers in place
    std::optional<SoundOutput> sound_;  // none when muted
    Spooler spooler_;
    std::FILE* input_ = nullptr;  // curses' own handles on the descriptors
    std::FILE* output_ = nullptr;
    struct screen* screen_ = nullptr;
    ColorMode colorMode_ = ColorMode::monochrome;
    std::deque<HostKey> keys_;
    KeyDecoder decoder_;
    double lastEmptyLook_ = 0.0;  // steady time the terminal last had no byte waiting
    double lastReadAt_ = 0.0;     // steady time bytes were last taken in
    CellGrid shown_{};
    CellGrid drawn_{};        // shown_ as it was drawn (cellsToDraw)
    bool haveShown_ = false;  // shown_ holds what the terminal shows
    bool redraw_ = true;      // the terminal changed size (or was never drawn): draw every cell
    bool hungUp_ = false;     // the terminal went away
};

}  // namespace kazoot
