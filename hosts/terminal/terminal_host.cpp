#include "hosts/terminal/terminal_host.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/program_exit.h"
#include "hosts/clock/clock.h"
#include "hosts/terminal/terminal_description.h"
#include "hosts/terminal/terminal_keys.h"

namespace kazoot {

namespace {

constexpr std::size_t kReadChunk = 4096;
constexpr int kGreyForeground = 7;  // the PC's default foreground, drawn by the terminal's default pair  // bytes taken
                                    // in one go; a flood cannot hold the game

// A terminfo string capability, or "" where the terminal has none.
std::string capability(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    return value;
}

// The one line that says why a stop signal ended the game.
ProgramExit exitForSignal(int signal) {
    const int status = 128 + signal;  // the shell's convention for a death by signal
    switch (signal) {
        case SIGINT: return {status, "Kazoot was interrupted (Ctrl+C)."};
        case SIGTERM: return {status, "Kazoot was ended by a termination signal."};
        default: return {status, "Kazoot lost its terminal."};
    }
}

}  // namespace

TerminalHost::TerminalHost(bool mute) : TerminalHost(STDIN_FILENO, STDOUT_FILENO, mute) {}

TerminalHost::TerminalHost(int inputFd, int outputFd, bool mute)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      signals_(inputFd, outputFd),
      spooler_([this] { return signals_.pendingStop() != 0; }) {
    if (!mute) sound_.emplace();  // after the signal handlers, before curses
    // Glyphs beyond ASCII need a UTF-8 locale: the user's, or where that is
    // plain ASCII (no locale set at all), C.UTF-8, as today's terminals are UTF-8.
    std::setlocale(LC_ALL, "");
    if (std::string_view(nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
    std::fflush(stdout);
    input_ = ::fdopen(::dup(inputFd), "r");
    output_ = ::fdopen(::dup(outputFd), "w");
    if (input_ != nullptr && output_ != nullptr) {
        const char* better = descriptionToDrawWith(std::getenv("TERM"), std::getenv("TMUX"));
        if (better != nullptr) screen_ = newterm(better, output_, input_);
        if (screen_ == nullptr) screen_ = newterm(nullptr, output_, input_);
    }
    if (screen_ != nullptr && capability("cup").empty()) {
        // A terminal that cannot move its cursor cannot show a screen.
        endwin();
        delscreen(screen_);
        screen_ = nullptr;
    }
    if (screen_ == nullptr) {
        closeHandles();
        const char* term = std::getenv("TERM");
        throw std::runtime_error(term == nullptr || *term == '\0'
                                     ? std::string("cannot use the terminal: TERM is not set.")
                                     : std::string("cannot use this terminal (TERM=") + term + ").");
    }
    set_term(screen_);
    cbreak();  // keys at once, but Ctrl+C, Ctrl+\ and Ctrl+Z still act
    noecho();
    nonl();                // Return arrives as 13
    keypad(stdscr, TRUE);  // the keypad's application mode; the host decodes the keys itself
    intrflush(stdscr, FALSE);
    leaveok(stdscr, TRUE);
    curs_set(0);
    turnFlowControlOff();
    setUpColors();
    decoder_ = KeyDecoder(describedKeySequences(), escapeWaitFor(std::getenv("ESCDELAY")));
    lastEmptyLook_ = lastReadAt_ = steadySeconds();
    signals_.setCrashReset(capability("sgr0") + capability("cnorm") + capability("rmkx") + capability("rmcup"));
}

TerminalHost::~TerminalHost() {
    endwin();
    delscreen(screen_);
    closeHandles();
}

// Close curses' handles on the terminal (the descriptors given stay open).
void TerminalHost::closeHandles() {
    if (input_ != nullptr) std::fclose(input_);
    if (output_ != nullptr) std::fclose(output_);
    input_ = nullptr;
    output_ = nullptr;
}

// Colour pairs for every PC attribute the terminal can show.
void TerminalHost::setUpColors() {
    if (has_colors()) {
        start_color();
        // Grey on black is pair 0, so 8-colour terminals fit in 64 pairs.
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    }
    colorMode_ = chooseColorMode(has_colors(), COLORS, COLOR_PAIRS);
    for (int pair = 1; pair < pairCount(colorMode_); ++pair) {
        const PairColors colors = pairColors(pair, colorMode_);
        init_pair(static_cast<short>(pair), colors.foreground, colors.background);
    }
}

// Ctrl+S and Ctrl+Q are keys like any other here: without this the terminal
// would freeze its output on Ctrl+S. Saved as curses' program mode, so a
// return from Ctrl+Z keeps it; the shell's modes come back at the end.
void TerminalHost::turnFlowControlOff() {
    termios modes{};
    if (::tcgetattr(inputFd_, &modes) != 0) return;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    ::tcsetattr(inputFd_, TCSANOW, &modes);
    def_prog_mode();
}

// End the game if a stop signal came or the terminal went away.
void TerminalHost::throwIfStopped() const {
    if (const int signal = signals_.pendingStop()) throw exitForSignal(signal);
    if (hungUp_) throw exitForSignal(SIGHUP);
}

// Take in a stop or resize signal that came while the host was busy (they
// are blocked outside its sleep), then act on it.
void TerminalHost::letSignalsIn() {
    sigset_t pending;
    if (::sigpending(&pending) == 0 && (sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1 ||
                                        sigismember(&pending, SIGHUP) == 1 || sigismember(&pending, SIGWINCH) == 1)) {
        const timespec now{0, 0};
        ::ppoll(nullptr, 0, &now, &signals_.waitMask());
    }
    throwIfStopped();
    noteResize();
}

// After a change of the terminal's size, let curses know and draw everything anew.
bool TerminalHost::noteResize() {
    if (!signals_.takeResize()) return false;
    winsize size{};
    if (::ioctl(outputFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resizeterm(size.ws_row, size.ws_col);
    }
    redraw_ = true;
    return true;
}

// Sleep until `seconds` are up (never, for infinity), input arrives (when
// watched) or a signal comes. The noted signals are let in only here, so one
// that came just before the sleep ends it at once.
TerminalHost::Wake TerminalHost::sleepFor(double seconds, bool watchInput) {
    timespec timeout{};
    const timespec* limit = nullptr;
    if (std::isfinite(seconds)) {
        const double clamped = std::clamp(seconds, 0.0, 1.0e6);
        timeout.tv_sec = static_cast<time_t>(clamped);
        timeout.tv_nsec = static_cast<long>((clamped - static_cast<double>(timeout.tv_sec)) * 1e9);
        limit = &timeout;
    }
    pollfd input{inputFd_, POLLIN, 0};
    const int ready = ::ppoll(&input, watchInput ? 1 : 0, limit, &signals_.waitMask());
    if (ready == 0) return Wake::timeUp;
    if (ready < 0) return Wake::signal;
    if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        hungUp_ = true;
        return Wake::input;
    }
    // Readable with nothing to read is the end of the input.
    if (bytesWaiting() == 0) hungUp_ = true;
    return Wake::input;
}

// Bytes the terminal has for us now.
int TerminalHost::bytesWaiting() {
    int waiting = 0;
    if (::ioctl(inputFd_, FIONREAD, &waiting) != 0) return 0;
    return waiting;
}

// Take what the terminal has sent, while the queue has room, through the
// decoder into the queue. Bytes read now arrived after the last look that
// found none, so a sequence the game was too busy to read at once is still
// whole.
void TerminalHost::readInput() {
    if (keys_.size() >= kKeyQueueLimit) return;
    const double now = steadySeconds();
    const int waiting = bytesWaiting();
    if (waiting <= 0) {
        lastEmptyLook_ = now;
        return;
    }
    char buffer[kReadChunk];
    const std::size_t wanted =
        std::min({static_cast<std::size_t>(waiting), kKeyQueueLimit - keys_.size(), sizeof buffer});
    const ssize_t got = ::read(inputFd_, buffer, wanted);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
        hungUp_ = true;
        return;
    }
    if (got < 0) return;
    const double arrived = std::max(lastEmptyLook_, lastReadAt_);
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(got)), arrived, keys_);
    lastReadAt_ = arrived;
}

// When the wait for the rest of a sequence is over and no more bytes came,
// decode what is held back as it stands.
void TerminalHost::expireHeldBytes() {
    const auto due = decoder_.deadline();
    if (!due || keys_.size() >= kKeyQueueLimit) return;
    const double now = steadySeconds();
    if (now < *due) return;
    if (bytesWaiting() > 0) {
        readInput();
        if (const auto later = decoder_.deadline(); !later || now < *later) return;
    } else {
        lastEmptyLook_ = now;
    }
    decoder_.expire(keys_);
}

// Draw what changed since the last present.
void TerminalHost::present(const CellGrid& cells) {
    letSignalsIn();
    if (haveShown_ && !redraw_ && cells == shown_) return;
    render(cells);
}

// Bring the grid to the terminal, centred, sending only what changed.
void TerminalHost::render(const CellGrid& cells) {
    waitUntilLargeEnough();
    int rows = 0;
    int columns = 0;
    getmaxyx(stdscr, rows, columns);
    const int top = (rows - kRows) / 2;
    const int left = (columns - kColumns) / 2;
    const bool everything = redraw_ || !haveShown_;
    if (redraw_) {
        erase();  // black around the game's screen
        clearok(curscr, TRUE);
    }
    const CellGrid drawn = cellsToDraw(cells);
    for (int k = 0; k < kCellCount; ++k) {
        if (everything || drawn[k] != drawn_[k]) drawCell(top + k / kColumns, left + k % kColumns, drawn[k]);
    }
    shown_ = cells;
    drawn_ = drawn;
    haveShown_ = true;
    redraw_ = false;
    wnoutrefresh(stdscr);
    doupdate();
}

// Hold the game, showing why, until the terminal is at least 80 x 25.
void TerminalHost::waitUntilLargeEnough() {
    for (;;) {
        int rows = 0;
        int columns = 0;
        getmaxyx(stdscr, rows, columns);
        if (rows >= kRows && columns >= kColumns) return;
        showTooSmall(rows, columns);
        redraw_ = true;
        const Wake wake = sleepFor(std::numeric_limits<double>::infinity(), keys_.size() < kKeyQueueLimit);
        throwIfStopped();
        if (wake == Wake::signal) noteResize();
        if (wake == Wake::input) {
            // Keys struck at the message are not for the game's hidden screen.
            const std::size_t before = keys_.size();
            readInput();
            keys_.resize(before);
            decoder_.reset();
            throwIfStopped();
        }
    }
}

// The message a too-small terminal shows instead of the game.
void TerminalHost::showTooSmall(int rows, int columns) {
    const std::string lines[] = {
        "Kazoot needs a terminal of at least 80 x 25.",
        "This one is " + std::to_string(columns) + " x " + std::to_string(rows) + ".",
        "Please make it larger; the game waits.",
        "(Ctrl+C ends the game.)",
    };
    erase();
    int row = 0;
    for (const std::string& line : lines) {
        if (row >= rows) break;
        mvaddnstr(row++, 0, line.c_str(), columns);
    }
    wnoutrefresh(stdscr);
    doupdate();
}

// Put one grid cell at a terminal position.
void TerminalHost::drawCell(int y, int x, Cell cell) {
    const auto code = static_cast<std::uint8_t>(cell & 0xFF);
    const auto attribute = static_cast<std::uint8_t>(cell >> 8);
    const CellStyle style = cellStyle(attribute, colorMode_);
    attr_t attributes = A_NORMAL;
    if (style.bold) attributes |= A_BOLD;
    if (style.blink) attributes |= A_BLINK;
    if (style.reverse) attributes |= A_REVERSE;
    const wchar_t text[2] = {style.blank ? L' ' : cellGlyph(code), L'\0'};
    cchar_t wide{};
    setcchar(&wide, text, attributes, style.pair, nullptr);
    // The bottom-right cell of the terminal reports ERR though it is written.
    mvwadd_wch(stdscr, y, x, &wide);
}

// The oldest key struck and not yet taken.
std::optional<HostKey> TerminalHost::pollKey() {
    letSignalsIn();
    if (keys_.empty()) {
        readInput();
        expireHeldBytes();
        throwIfStopped();
    }
    if (redraw_ && haveShown_) render(shown_);
    if (keys_.empty()) return std::nullopt;
    const HostKey key = keys_.front();
    keys_.pop_front();
    return key;
}

// Sleep up to `seconds` (for ever, for infinity), waking for a new key, a
// resize or a stop signal.
void TerminalHost::idle(double seconds) {
    letSignalsIn();
    const double end = steadySeconds() + std::max(seconds, 0.0);
    const std::size_t keysBefore = keys_.size();
    for (;;) {
        expireHeldBytes();
        if (keys_.size() > keysBefore) break;
        const double now = steadySeconds();
        if (now >= end) break;
        const bool room = keys_.size() < kKeyQueueLimit;
        double until = end;
        if (const auto due = decoder_.deadline(); due && room) until = std::min(until, *due);
        const Wake wake = sleepFor(until - now, room);
        throwIfStopped();
        if (wake == Wake::signal && noteResize()) break;
        if (wake == Wake::input) readInput();
        throwIfStopped();
    }
    if (redraw_ && haveShown_) render(shown_);
}

// Local time of day in seconds since midnight, with its fraction.
double TerminalHost::secondsSinceMidnight() { return localSecondsSinceMidnight(); }

// Seconds on the monotonic clock.
double TerminalHost::steadySeconds() { return monotonicSeconds(); }

void TerminalHost::startTone(double frequencyHz, double seconds) {
    if (sound_) sound_->tone(frequencyHz, seconds);
}

void TerminalHost::silence() {
    if (sound_) sound_->silence();
}

// The bell through the sound card, else (or when muted) the terminal's own.
void TerminalHost::bell() {
    if (!sound_ || !sound_->bell()) beep();
}

// The spooler sleeps with the stop signals let through and looks at the stop
// request (see its constructor's argument).
PrinterResult TerminalHost::printerSend(std::string_view bytes) { return spooler_.send(bytes); }

// A stop signal that came while the spooler was busy ends the game here.
PrinterResult TerminalHost::printerFinish() {
    PrinterResult result = spooler_.finish();
    throwIfStopped();
    return result;
}

}  // namespace kazoot
