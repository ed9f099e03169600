#pragma once

#include <cstdio>
#include <deque>
#include <optional>

#include "console/host.h"
#include "hosts/sound/sound.h"
#include "hosts/spooler/spooler.h"
#include "hosts/terminal/terminal_signals.h"
#include "hosts/terminal/terminal_style.h"

struct screen;  // curses' SCREEN

namespace kazoot {

// The host players use: the game's 80 x 25 grid on a real terminal through
// ncursesw, keys from its keyboard, tones and the bell through SoundOutput,
// printing through the system's spooler.
//
// Construction takes the terminal over (raw keys, hidden cursor, the
// alternate screen); destruction gives it back exactly as it was. Ctrl+C,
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
    // terminal; waits here while the terminal is smaller than 80 x 25.
    void present(const CellGrid& cells) override;
    // Keys struck meanwhile are kept in order, up to kKeyQueueLimit.
    std::optional<HostKey> pollKey() override;
    // A key, a resize or a signal ends it early. After a quarter second in
    // which the game only polled for keys and drew nothing new, an idle that
    // follows an empty pollKey lasts up to 10 ms however short it was asked
    // to be: the player is away, and the processor is left alone.
    void idle(double seconds) override;
    double secondsSinceMidnight() override;
    double steadySeconds() override;
    void startTone(double frequencyHz, double seconds) override;
    void silence() override;
    void bell() override;
    PrinterResult printerSend(std::string_view bytes) override;
    PrinterResult printerFinish() override;

    // More keys than this waiting unread and new ones are dropped.
    static constexpr std::size_t kKeyQueueLimit = 1024;

private:
    void closeHandles();
    void setUpColors();
    void defineExtraKeys();
    void throwIfStopped() const;
    bool waitForInput(int timeoutMs);
    void readInput();
    void render(const CellGrid& cells);
    void waitUntilLargeEnough();
    void showTooSmall(int rows, int columns);
    void drawCell(int y, int x, Cell cell);

    int inputFd_;
    SignalCatcher signals_;  // before curses and sound, so curses and sound find the game's handlers in place
    std::optional<SoundOutput> sound_;  // none when muted
    Spooler spooler_;
    std::FILE* input_ = nullptr;  // curses' own handles on the descriptors
    std::FILE* output_ = nullptr;
    struct screen* screen_ = nullptr;
    ColorMode colorMode_ = ColorMode::monochrome;
    std::deque<HostKey> keys_;
    CellGrid shown_{};
    bool haveShown_ = false;         // shown_ holds what the terminal shows
    bool redraw_ = true;             // the terminal changed size (or was never drawn): draw every cell
    bool hungUp_ = false;            // the terminal went away
    bool inputSeenEmpty_ = false;    // the last idle ended with no input waiting
    bool pollFoundNothing_ = false;  // the last pollKey had no key to give
    double quietSince_ = 0.0;        // steady time of the last key or change of screen
};

}  // namespace kazoot
