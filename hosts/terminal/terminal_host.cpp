#include "hosts/terminal/terminal_host.h"

#include <fcntl.h>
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
#include <cstring>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/printable_text.h"
#include "console/program_exit.h"
#include "hosts/terminal/terminal_description.h"
#include "hosts/terminal/terminal_keys.h"

namespace kazoot {

namespace {

constexpr std::size_t kReadChunk = 4096;  // bytes taken in one go; a flood cannot hold the game

// The terminal on `fd` opened once more, so that not blocking on it is this
// host's own affair and not the shell's, which shares the descriptor; none
// where it cannot be.
FileDescriptor openAgain(int fd, int access) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    FileDescriptor again(::open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!again.isOpen() || ::isatty(again.get()) == 0) return FileDescriptor();
    return again;
}

// Seconds left until `deadline` on the steady clock, as a timespec for ppoll.
timespec timeLeft(double seconds) {
    const double clamped = std::clamp(seconds, 0.0, 1.0e6);
    timespec left{};
    left.tv_sec = static_cast<time_t>(clamped);
    left.tv_nsec = static_cast<long>((clamped - static_cast<double>(left.tv_sec)) * 1e9);
    return left;
}

}  // namespace

TerminalHost::TerminalHost(HostServices services, bool terminalColors)
    : TerminalHost(services, STDIN_FILENO, STDOUT_FILENO, terminalColors) {}

TerminalHost::TerminalHost(HostServices services, int inputFd, int outputFd, bool terminalColors)
    : Host(services),
      inputFd_(inputFd),
      outputFd_(outputFd),
      signals_(SignalTerminal{inputFd, outputFd}) {
    // Glyphs beyond ASCII need a UTF-8 locale: the user's, or where that is
    // plain ASCII (no locale set at all), C.UTF-8, as today's terminals are UTF-8.
    std::setlocale(LC_ALL, "");
    if (std::string_view(nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
    std::fflush(stdout);

    const char* term = std::getenv("TERM");
    std::optional<TerminalDescription> described = describeTerminal(descriptionToDrawWith(term, std::getenv("TMUX")));
    if (!described) described = describeTerminal(term);
    // The game's bytes are ECMA-48's: a terminal whose cursor moves otherwise cannot show it.
    if (!described || described->cursorMove.rfind("\033[", 0) != 0) {
        throw std::runtime_error(term == nullptr || *term == '\0'
                                     ? std::string("cannot use the terminal: TERM is not set.")
                                     : "cannot use this terminal (TERM=" + printableQuote(term) + ").");
    }
    ColorCapabilities colors;
    colors.colors = described->colors;
    colors.directFlag = described->directColor;
    colors.colorTerm = std::getenv("COLORTERM");
    colors.noColor = std::getenv("NO_COLOR");
    colors.terminalColors = terminalColors;
    colorMode_ = chooseColorMode(colors);
    encoder_ = ScreenEncoder(EncoderSettings{colorMode_, described->backColorErase, described->scrollRegion});
    enter_ = described->enterScreen + described->hideCursor + described->keypadOn;
    // The whole screen scrolls again (the encoder leaves its scroll region set), plain colours.
    leave_ = "\033[r\033[m" + described->showCursor + described->keypadOff + described->leaveScreen;
    bell_ = described->bell.empty() ? std::string("\a") : described->bell;
    describedLines_ = described->lines;
    describedColumns_ = described->columns;
    decoder_ = KeyDecoder(std::move(described->keys), escapeWaitFor(std::getenv("ESCDELAY")));

    read_ = openAgain(inputFd, O_RDONLY);
    readBlocks_ = !read_.isOpen();
    if (!read_.isOpen()) read_ = FileDescriptor(::dup(inputFd));
    write_ = openAgain(outputFd, O_WRONLY);
    if (!write_.isOpen()) write_ = FileDescriptor(::dup(outputFd));
    if (!read_.isOpen() || !write_.isOpen()) {
        closeHandles();
        throw std::runtime_error("cannot use the terminal: " + std::string(std::strerror(errno)) + ".");
    }
    takeTerminal();
    lastEmptyLook_ = lastReadAt_ = clock().steadySeconds();
    signals_.setCrashReset(leave_);
}

TerminalHost::~TerminalHost() {
    giveTerminalBack();
    closeHandles();
}

// Close the host's own handles on the terminal (the descriptors given stay open).
void TerminalHost::closeHandles() {
    read_.close();
    write_.close();
}

// Keys at once, unechoed, Return as 13, Ctrl+S and Ctrl+Q as keys (the
// terminal would freeze its output on Ctrl+S), Ctrl+C, Ctrl+\ and Ctrl+Z
// still signals; then the screen taken over.
void TerminalHost::takeTerminal() {
    haveModes_ = ::tcgetattr(inputFd_, &shellModes_) == 0;
    if (haveModes_) {
        gameModes_ = shellModes_;
        gameModes_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
        gameModes_.c_lflag |= ISIG;
        gameModes_.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF);
        gameModes_.c_oflag &= ~static_cast<tcflag_t>(ONLCR);  // a line feed only moves down (a scroll's one byte)
        gameModes_.c_cc[VMIN] = 1;
        gameModes_.c_cc[VTIME] = 0;
        ::tcsetattr(inputFd_, TCSANOW, &gameModes_);
    }
    querySize();
    write(enter_, std::numeric_limits<double>::infinity());
    encoder_.forget();
    redraw_ = true;
}

// The terminal as it was: its screen, cursor and keypad, then its modes. A
// terminal that does not read is given a moment, then only its modes (what
// the game had sent and it never read is thrown away, so what it reads next
// is the way back).
void TerminalHost::giveTerminalBack() {
    if (outputLost_) ::tcflush(write_.get(), TCOFLUSH);
    outputLost_ = false;
    write(leave_, kRestoreSeconds);
    if (haveModes_) ::tcsetattr(inputFd_, TCSANOW, &shellModes_);
}

// Ctrl+Z: give the terminal back, stop, and take it again when continued.
void TerminalHost::suspend() {
    giveTerminalBack();
    signals_.stopProcess();
    takeTerminal();
}

// End the game if a stop signal came or the terminal went away.
void TerminalHost::throwIfStopped() const {
    if (const int signal = signals_.pendingStop()) throw exitForSignal(signal, PlayedIn::terminal);
    if (hungUp_) throw exitForSignal(SIGHUP, PlayedIn::terminal);
}

// Take in a stop, resize or Ctrl+Z that came while the host was busy (they
// are blocked outside its sleeps), then act on it.
void TerminalHost::letSignalsIn() {
    sigset_t pending;
    if (::sigpending(&pending) == 0) {
        bool any = false;
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP}) any = any || sigismember(&pending, signal) == 1;
        if (any) {
            const timespec now{0, 0};
            ::ppoll(nullptr, 0, &now, &signals_.waitMask());
        }
    }
    actOnSignals();
}

// Act on what the signals noted: a stop ends the game, Ctrl+Z stops it, a
// resize redraws it.
void TerminalHost::actOnSignals() {
    throwIfStopped();
    if (signals_.takeSuspend()) suspend();
    noteResize();
}

// The terminal's own size, whatever LINES and COLUMNS say.
void TerminalHost::querySize() {
    winsize size{};
    if (::ioctl(write_.isOpen() ? write_.get() : outputFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
        size.ws_col > 0) {
        rows_ = size.ws_row;
        columns_ = size.ws_col;
    } else {
        // No size to ask for: what the description says, else the game's own.
        rows_ = describedLines_ > 0 ? describedLines_ : kRows;
        columns_ = describedColumns_ > 0 ? describedColumns_ : kColumns;
    }
    encoder_.resize(rows_, columns_);
}

// After a change of the terminal's size, draw everything anew.
bool TerminalHost::noteResize() {
    if (!signals_.takeResize()) return false;
    querySize();
    redraw_ = true;
    return true;
}

// Sleep until `seconds` are up (never, for infinity), input arrives (when
// watched), the wake descriptor turns readable (when watched) or a signal
// comes. The noted signals are let in only here, so one that came just
// before the sleep ends it at once.
TerminalHost::Wake TerminalHost::sleepFor(double seconds, bool watchInput, bool watchWake) {
    timespec timeout{};
    const timespec* limit = nullptr;
    if (std::isfinite(seconds)) {
        timeout = timeLeft(seconds);
        limit = &timeout;
    }
    const bool noneWaiting = watchInput && bytesWaiting() == 0;
    pollfd watched[2] = {{read_.get(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    // Input first, so that a key is taken in even when news comes with it.
    pollfd* first = watchInput ? &watched[0] : &watched[1];
    const nfds_t count = (watchInput ? 1 : 0) + (watchWake && wakeFd_ >= 0 ? 1 : 0);
    const int ready = ::ppoll(first, count, limit, &signals_.waitMask());
    if (ready == 0) return Wake::timeUp;
    if (ready < 0) return Wake::signal;
    const pollfd& input = watched[0];
    if (!watchInput || input.revents == 0) return Wake::woken;
    // Bytes that woke the sleep came just now, not at the last look that
    // found none before it: time a sequence's first byte from its arrival.
    if (noneWaiting) lastEmptyLook_ = clock().steadySeconds();
    // A terminal that went away says so; readable with nothing to read (Ctrl+Z
    // threw the typed keys away) is no hang-up.
    if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hungUp_ = true;
    return Wake::input;
}

// Send bytes to the terminal, waiting while it does not read: until a stop
// signal comes (the rest is not sent and the game ends), the terminal goes
// away, or `limitSeconds` pass. Whether all were sent.
bool TerminalHost::write(std::string_view bytes, double limitSeconds) {
    const double end = clock().steadySeconds() + limitSeconds;
    while (!bytes.empty() && !outputLost_) {
        const ssize_t sent = ::write(write_.get(), bytes.data(), bytes.size());
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const double left = end - clock().steadySeconds();
            if (signals_.pendingStop() != 0 || left <= 0.0) break;
            pollfd output{write_.get(), POLLOUT, 0};
            const timespec timeout = timeLeft(left);
            ::ppoll(&output, 1, std::isfinite(left) ? &timeout : nullptr, &signals_.waitMask());
            if ((output.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hungUp_ = true;
            if (hungUp_) break;
            continue;
        }
        hungUp_ = true;  // EIO: the terminal is gone
        break;
    }
    if (bytes.empty()) return true;
    outputLost_ = true;
    return false;
}

// Bytes the terminal has for us now.
int TerminalHost::bytesWaiting() {
    int waiting = 0;
    if (::ioctl(read_.get(), FIONREAD, &waiting) != 0) return 0;
    return waiting;
}

// Take what the terminal has sent, while the queue has room, through the
// decoder into the queue. Bytes read now arrived after the last look that
// found none, so a sequence the game was too busy to read at once is still
// whole. The end of the input (read gives 0) or an error (EIO) is a
// terminal that went away; nothing to read is not.
void TerminalHost::readInput() {
    if (keys_.size() >= kKeyQueueLimit) return;
    const double now = clock().steadySeconds();
    std::size_t wanted = std::min(kKeyQueueLimit - keys_.size(), kReadChunk);
    if (readBlocks_) {
        const int waiting = bytesWaiting();
        if (waiting <= 0) {
            lastEmptyLook_ = now;
            return;
        }
        wanted = std::min(wanted, static_cast<std::size_t>(waiting));
    }
    char buffer[kReadChunk];
    const ssize_t got = ::read(read_.get(), buffer, wanted);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        lastEmptyLook_ = now;
        return;
    }
    if (got < 0 && errno == EINTR) return;
    if (got <= 0) {
        hungUp_ = true;
        return;
    }
    const double arrived = std::max(lastEmptyLook_, lastReadAt_);
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(got)), arrived, keys_);
    lastReadAt_ = arrived;
}

// When the wait for the rest of a sequence is over and no more bytes came,
// decode what is held back as it stands.
void TerminalHost::expireHeldBytes() {
    const auto due = decoder_.deadline();
    if (!due || keys_.size() >= kKeyQueueLimit) return;
    const double now = clock().steadySeconds();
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
    if (redraw_) encoder_.forget();
    const bool whole = redraw_;  // a whole frame clears the margin, and the line below with it
    shown_ = cells;
    haveShown_ = true;
    redraw_ = false;
    write(encoder_.frame(cells), std::numeric_limits<double>::infinity());
    if (whole) drawLineBelow();
    throwIfStopped();
}

void TerminalHost::setLineBelow(std::string_view line) {
    std::string plain;
    for (const char c : line.substr(0, kColumns)) plain.push_back(c >= ' ' && c < 0x7F ? c : '?');
    if (plain == lineBelow_) return;
    lineBelow_ = std::move(plain);
    if (haveShown_ && !redraw_) drawLineBelow();
}

// Draw the line below the screen, where the terminal has the row for it.
// The cursor and the colours are saved and restored around it (DECSC,
// DECRC), so the screen's encoder finds the terminal as it left it.
void TerminalHost::drawLineBelow() {
    const int top = (rows_ - kRows) / 2;  // as the encoder centres the screen
    const int left = (columns_ - kColumns) / 2;
    if (rows_ <= kRows || (lineBelow_.empty() && !drewLineBelow_)) return;
    std::string bytes = "\0337\033[" + std::to_string(top + kRows + 1) + ";" + std::to_string(left + 1) + "H\033[m";
    bytes += lineBelow_;
    bytes.append(static_cast<std::size_t>(kColumns) - lineBelow_.size(), ' ');
    bytes += "\0338";
    drewLineBelow_ = !lineBelow_.empty();
    write(bytes, std::numeric_limits<double>::infinity());
}

// Hold the game, showing why, until the terminal is at least 80 x 25.
void TerminalHost::waitUntilLargeEnough() {
    while (rows_ < kRows || columns_ < kColumns) {
        showTooSmall();
        redraw_ = true;
        const Wake wake = sleepFor(std::numeric_limits<double>::infinity(), keys_.size() < kKeyQueueLimit);
        if (wake == Wake::input) {
            // Keys struck at the message are not for the game's hidden screen.
            const std::size_t before = keys_.size();
            readInput();
            keys_.resize(before);
            decoder_.reset();
        }
        actOnSignals();
    }
}

// The message a too-small terminal shows instead of the game.
void TerminalHost::showTooSmall() {
    const std::string message[] = {
        "Kazoot needs a terminal of at least 80 x 25.",
        "This one is " + std::to_string(columns_) + " x " + std::to_string(rows_) + ".",
        "Please make it larger; the game waits.",
        "(Ctrl+C ends the game.)",
    };
    std::string bytes = "\033[m\033[H\033[2J";
    for (int row = 0; row < rows_ && row < 4; ++row) {
        bytes += "\033[" + std::to_string(row + 1) + "H";
        bytes += message[row].substr(0, static_cast<std::size_t>(columns_));
    }
    write(bytes, std::numeric_limits<double>::infinity());
    encoder_.forget();
    throwIfStopped();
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
// resize, a return from Ctrl+Z or a stop signal.
void TerminalHost::idle(double seconds) {
    letSignalsIn();
    const double end = clock().steadySeconds() + std::max(seconds, 0.0);
    const std::size_t keysBefore = keys_.size();
    for (;;) {
        expireHeldBytes();
        if (keys_.size() > keysBefore || (redraw_ && haveShown_)) break;
        const double now = clock().steadySeconds();
        if (now >= end) break;
        const bool room = keys_.size() < kKeyQueueLimit;
        double until = end;
        if (const auto due = decoder_.deadline(); due && room) until = std::min(until, *due);
        const Wake wake = sleepFor(until - now, room, true);
        throwIfStopped();
        if (wake == Wake::input) readInput();
        actOnSignals();
        if (wake == Wake::woken) break;
    }
    if (redraw_ && haveShown_) render(shown_);
}

// The terminal's own bell, for when the tone output has none.
void TerminalHost::bell() { write(bell_, std::numeric_limits<double>::infinity()); }

// A stop signal came (the spooler lets them in while it waits) or the terminal went away.
bool TerminalHost::stopRequested() { return signals_.pendingStop() != 0 || hungUp_; }

}  // namespace kazoot
