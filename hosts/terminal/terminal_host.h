#pragma once

#include <termios.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/file_descriptor.h"
#include "console/host.h"
#include "hosts/signals/stop_signals.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/screen_encoder.h"
#include "hosts/terminal/terminal_style.h"

namespace kazoot {

// The host players use: the game's 80 x 25 grid on a real terminal (its
// description from terminfo; the bytes from ScreenEncoder), keys from its
// keyboard, the terminal's own bell where the tone output has no sound for
// it; the clock, tones and printer are the services it is given.
//
// Construction takes the terminal over (keys at once and unechoed, hidden
// cursor, the alternate screen, the keypad's application mode, flow control
// off so that Ctrl+S and Ctrl+Q reach the game); destruction gives it back
// as it was. Ctrl+Z gives it back while the game is stopped and takes it
// again on `fg`. Ctrl+C, SIGTERM, SIGHUP and a terminal that goes away end
// the game: the next present, pollKey or idle throws ProgramExit (status
// 128 + the signal), and the destructor, reached as the exception unwinds
// to main, restores the terminal. The terminal is read and written without
// ever blocking outside the host's sleeps, which the stop signals end, so a
// terminal that stops reading cannot hold a stop back. There is one
// TerminalHost at a time.
class TerminalHost : public Host {
public:
    // The terminal on standard input and output (or on the given descriptors,
    // which stay open and are not closed). Throws std::runtime_error when the
    // terminal cannot be used. Build the services first: they outlive the host.
    // `terminalColors`: draw in the terminal's own sixteen colours, as its
    // theme has them, rather than the VGA's.
    explicit TerminalHost(HostServices services, bool terminalColors = false);
    TerminalHost(HostServices services, int inputFd, int outputFd, bool terminalColors = false);
    ~TerminalHost() override;

    // Draws only what changed since the last call, centred in a larger
    // terminal (only the game's cells are drawn, whatever the terminal's
    // size); waits here while the terminal is smaller than 80 x 25 (keys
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
    // The terminal's BEL.
    void bell() override;
    // A stop signal came or the terminal went away.
    bool stopRequested() override;

    // One line of words below the game's screen, on a terminal with a row
    // to spare beneath it (nowhere on one of 25 rows): a room's seats and
    // whose turn it is, say. Printable ASCII only (anything else shows as
    // '?'), cut at 80 columns; empty clears it. The game's own cells are
    // never touched.
    void setLineBelow(std::string_view line);

    // Also ends idle while `fd` is readable. Not watched while the terminal is too small for the game.
    bool wakeOnReadable(int fd) override {
        wakeFd_ = fd;
        return true;
    }

    // With this many keys waiting unread the host stops reading the
    // terminal, which holds the rest (a paste is not lost, only slowed).
    static constexpr std::size_t kKeyQueueLimit = 1024;

    // How long the way out waits for a terminal that does not read, to put it back.
    static constexpr double kRestoreSeconds = 0.25;

private:
    enum class Wake { timeUp, input, signal, woken };

    void closeHandles();
    void takeTerminal();
    void giveTerminalBack();
    void suspend();
    void throwIfStopped() const;
    void letSignalsIn();
    void actOnSignals();
    bool noteResize();
    void querySize();
    Wake sleepFor(double seconds, bool watchInput, bool watchWake = false);
    bool write(std::string_view bytes, double limitSeconds);
    int bytesWaiting();
    void readInput();
    void expireHeldBytes();
    void render(const CellGrid& cells);
    void waitUntilLargeEnough();
    void showTooSmall();
    void drawLineBelow();

    int inputFd_;
    int outputFd_;
    FileDescriptor read_;      // the terminal opened again for this host alone, not blocking
    FileDescriptor write_;     // (or a duplicate of the descriptor given, where it cannot be)
    bool readBlocks_ = false;  // read_ blocks: read only what FIONREAD says is there
    StopSignals signals_;      // before the terminal is taken over, so a crash can give it back
    std::string enter_;        // the bytes that take the terminal's screen over
    std::string leave_;        // and give it back
    std::string bell_;
    termios shellModes_{};  // the terminal's modes before the game
    termios gameModes_{};
    bool haveModes_ = false;
    ColorMode colorMode_ = ColorMode::monochrome;
    ScreenEncoder encoder_;
    int rows_ = kRows;  // the terminal's size
    int columns_ = kColumns;
    int describedLines_ = 0;  // the size its description gives, for a terminal that cannot be asked
    int describedColumns_ = 0;
    std::deque<HostKey> keys_;
    KeyDecoder decoder_;
    double lastEmptyLook_ = 0.0;  // steady time the terminal last had no byte waiting
    double lastReadAt_ = 0.0;     // steady time bytes were last taken in
    CellGrid shown_{};
    bool haveShown_ = false;      // shown_ holds what the terminal shows
    bool redraw_ = true;          // the terminal changed size (or was never drawn): draw every cell
    bool hungUp_ = false;         // the terminal went away
    bool outputLost_ = false;     // the terminal stopped reading and a stop came: nothing more is sent
    int wakeFd_ = -1;             // a descriptor whose news ends an idle (wakeOnReadable)
    std::string lineBelow_;       // setLineBelow's line, as it is drawn
    bool drewLineBelow_ = false;  // the terminal shows a line below that is not blank
};

}  // namespace kazoot
