#include "hosts/terminal/terminal_host.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/program_exit.h"
#include "hosts/terminal/terminal_keys.h"

namespace kazoot {

namespace {

constexpr int kEscapeDelayMs = 25;      // a lone Escape arrives this soon, yet ESC [ A still decodes
constexpr int kLongestPollMs = 100;     // an idle wakes at least this often to see signals
constexpr int kTooSmallPollMs = 250;    // how often a too-small terminal is looked at again
constexpr int kMaxReadsPerCall = 4096;  // keys taken in one go; a flood cannot hold the game
// A game that has only polled for keys, drawing nothing new, for this long
// is waiting for the player: its idles may last kQuietIdleSeconds, since a
// wake-up every millisecond costs about 3% of a core. Keys still wake it at
// once; only a clock-watching loop can end up to one quiet idle late.
constexpr double kQuietAfterSeconds = 0.25;
constexpr double kQuietIdleSeconds = 0.01;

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
    if (input_ != nullptr && output_ != nullptr) screen_ = newterm(nullptr, output_, input_);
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
    cbreak();  // keys at once, but Ctrl+C still interrupts
    noecho();
    nonl();  // Return arrives as 13
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    leaveok(stdscr, TRUE);
    set_escdelay(kEscapeDelayMs);
    curs_set(0);
    setUpColors();
    defineExtraKeys();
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

// Teach curses the raw Home, End and arrow sequences its terminal description lacks.
void TerminalHost::defineExtraKeys() {
    for (const ExtraKeySequence* key = extraKeySequences(); key->sequence != nullptr; ++key) {
        if (key_defined(key->sequence) == 0) define_key(key->sequence, key->keyCode);
    }
}

// End the game if a stop signal came or the terminal went away.
void TerminalHost::throwIfStopped() const {
    if (const int signal = signals_.pendingStop()) throw exitForSignal(signal);
    if (hungUp_) throw exitForSignal(SIGHUP);
}

// Sleep until input arrives, a signal comes or the time is up; true unless
// the time ran out. A closed terminal is noted as a hang-up.
bool TerminalHost::waitForInput(int timeoutMs) {
    pollfd input{inputFd_, POLLIN, 0};
    const int ready = ::poll(&input, 1, timeoutMs);
    if (ready == 0) return false;
    if (ready < 0) return errno == EINTR;
    if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        hungUp_ = true;
        return true;
    }
    // Readable with nothing to read is the end of the input.
    int waiting = 0;
    if (::ioctl(inputFd_, FIONREAD, &waiting) == 0 && waiting == 0) hungUp_ = true;
    return true;
}

// Take every key the terminal has sent into the queue; note a resize.
void TerminalHost::readInput() {
    wint_t value = 0;
    for (int reads = 0; reads < kMaxReadsPerCall; ++reads) {
        const int status = wget_wch(stdscr, &value);
        if (status == ERR) return;
        const bool isKeyCode = status == KEY_CODE_YES;
        if (isKeyCode && value == KEY_RESIZE) {
            redraw_ = true;
            continue;
        }
        const auto key = hostKeyFromCurses(isKeyCode, static_cast<std::uint32_t>(value));
        if (!key) continue;
        if (keys_.size() < kKeyQueueLimit) keys_.push_back(*key);
        quietSince_ = steadySeconds();
    }
}

// Draw what changed since the last present.
void TerminalHost::present(const CellGrid& cells) {
    throwIfStopped();
    if (haveShown_ && !redraw_ && cells == shown_) return;
    render(cells);
    quietSince_ = steadySeconds();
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
    for (int k = 0; k < kCellCount; ++k) {
        if (everything || cells[k] != shown_[k]) drawCell(top + k / kColumns, left + k % kColumns, cells[k]);
    }
    shown_ = cells;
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
        if (waitForInput(kTooSmallPollMs)) readInput();
        throwIfStopped();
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
    const wchar_t text[2] = {cellGlyph(code), L'\0'};
    cchar_t wide{};
    setcchar(&wide, text, attributes, style.pair, nullptr);
    // The bottom-right cell of the terminal reports ERR though it is written.
    mvwadd_wch(stdscr, y, x, &wide);
}

// The oldest key struck and not yet taken.
std::optional<HostKey> TerminalHost::pollKey() {
    throwIfStopped();
    // Right after an idle that saw no input there is nothing to read: skip
    // the look, which would double the cost of the menu's polling.
    if (keys_.empty() && !inputSeenEmpty_) readInput();
    inputSeenEmpty_ = false;
    if (redraw_ && haveShown_) render(shown_);
    pollFoundNothing_ = keys_.empty();
    if (pollFoundNothing_) return std::nullopt;
    const HostKey key = keys_.front();
    keys_.pop_front();
    return key;
}

// Sleep up to `seconds`, waking when a key arrives.
void TerminalHost::idle(double seconds) {
    throwIfStopped();
    if (pollFoundNothing_ && seconds < kQuietIdleSeconds && steadySeconds() - quietSince_ >= kQuietAfterSeconds) {
        seconds = kQuietIdleSeconds;
    }
    pollFoundNothing_ = false;
    const double ms = std::ceil(std::max(seconds, 0.0) * 1000.0);
    const int timeoutMs = static_cast<int>(std::min(ms, static_cast<double>(kLongestPollMs)));
    inputSeenEmpty_ = !waitForInput(timeoutMs);
    if (!inputSeenEmpty_) readInput();
    throwIfStopped();
    if (redraw_ && haveShown_) render(shown_);
}

// Local time of day in seconds since midnight, with its fraction.
double TerminalHost::secondsSinceMidnight() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9;
}

// Seconds on the monotonic clock.
double TerminalHost::steadySeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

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

PrinterResult TerminalHost::printerSend(std::string_view bytes) { return spooler_.send(bytes); }

// A stop signal that came while the spooler was busy ends the game here.
PrinterResult TerminalHost::printerFinish() {
    PrinterResult result = spooler_.finish();
    throwIfStopped();
    return result;
}

}  // namespace kazoot
