/*
 * Runs a TerminalHost on a real pseudo-terminal and checks both directions: bytes typed at the
 * master end must come out as HostKey values, and presented grids must come back as terminal
 * output. A reader thread drains the master into a buffer under a mutex, since output left unread
 * would in the end block the host's writes. Environment variables and window size are set before a
 * host is constructed, and a test that needs several hosts destroys one before it builds the next.
 * Stop signals, hang-ups and endless idles are real as well, so time limits are measured on the
 * steady clock.
 */
#include "hosts/terminal/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "console/program_exit.h"
#include "support/machine_services.h"

namespace kazoot {
namespace {

// A terminal of its own for the host: a pseudo-terminal of 80 x 25 whose
// far end the test types into and reads the host's output from.
class PtyTerminal : public testing::Test {
protected:
    // The environment is saved before anything is changed. TearDown also runs after a failed
    // assertion in here, so it must cope with descriptors still at -1 and a reader that was not
    // started.
    void SetUp() override {
        saveEnvironment("TERM", savedTerm_);
        saveEnvironment("LINES", savedLines_);
        saveEnvironment("COLUMNS", savedColumns_);
        saveEnvironment("COLORTERM", savedColorTerm_);
        saveEnvironment("NO_COLOR", savedNoColor_);
        ::unsetenv("COLORTERM");
        ::unsetenv("NO_COLOR");
        ::setenv("TERM", "tmux-256color", 1);
        ::unsetenv("LINES");  // curses would believe these over the terminal's size
        ::unsetenv("COLUMNS");
        // O_NOCTTY keeps this from becoming the controlling terminal of the test process, so
        // closing it does not send the test run a SIGHUP.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(::grantpt(master_), 0);
        ASSERT_EQ(::unlockpt(master_), 0);
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        // Rows come first, then columns. The two pixel sizes stay zero.
        const winsize size{25, 80, 0, 0};
        ASSERT_EQ(::ioctl(master_, TIOCSWINSZ, &size), 0);
        // Started last, because the thread uses master_ from its first round.
        reader_ = std::thread([this] { readOutput(); });
    }

    void TearDown() override {
        // The reader must have ended before master_ is closed, or it could poll a descriptor
        // number that has been closed or reused.
        stopReading();
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
        restoreEnvironment("TERM", savedTerm_);
        restoreEnvironment("LINES", savedLines_);
        restoreEnvironment("COLUMNS", savedColumns_);
        restoreEnvironment("COLORTERM", savedColorTerm_);
        restoreEnvironment("NO_COLOR", savedNoColor_);
    }

    // Type bytes at the terminal's keyboard.
    void type(const std::string& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // The next key, waiting up to a second of real time for it.
    static std::optional<HostKey> nextKey(TerminalHost& host) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < end) {
            if (auto key = host.pollKey()) return key;
            // Waiting goes through the host rather than a plain sleep, so its own handling of
            // input and time runs between the polls.
            host.idle(0.01);
        }
        return std::nullopt;
    }

    // Everything the host has written to the terminal so far, then forget it.
    // A marker written after the host's bytes says when they have all come.
    std::string takeOutput() {
        // The marker takes the same path as the host's output, through the slave end, so it
        // arrives behind all that was written before it. This needs a running reader and does not
        // work after stopReading().
        static const std::string marker = "<<all read>>";
        EXPECT_EQ(::write(slave_, marker.data(), marker.size()), static_cast<ssize_t>(marker.size()));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (const auto at = output_.find(marker); at != std::string::npos) {
                    std::string before = output_.substr(0, at);
                    // Only the text up to and including the marker goes. Whatever the reader
                    // appended after it is kept for the next call.
                    output_.erase(0, at + marker.size());
                    return before;
                }
            }
            if (std::chrono::steady_clock::now() > end) {
                ADD_FAILURE() << "the terminal's output never arrived";
                return {};
            }
            // The lock has been released by now, which gives the reader its chance to append.
            std::this_thread::yield();
        }
    }

    // Wait until the host's side of the terminal has `count` bytes to read.
    void waitForBytes(int count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int waiting = 0;
        // A failed ioctl counts as not there yet and is tried again until the deadline.
        while ((::ioctl(slave_, FIONREAD, &waiting) != 0 || waiting < count) &&
               std::chrono::steady_clock::now() < end) {
            std::this_thread::yield();
        }
        ASSERT_GE(waiting, count) << "the typed bytes never reached the terminal";
    }

    // Bytes typed and not yet read by the host.
    int bytesUnread() {
        int waiting = 0;
        EXPECT_EQ(::ioctl(slave_, FIONREAD, &waiting), 0);
        return waiting;
    }

    // Close the far end, as a terminal window being shut does.
    void hangUp() {
        stopReading();
        ::close(master_);
        // Marks the end as closed, so TearDown does not close the same number a second time.
        master_ = -1;
    }

    // The far end stops reading, as a frozen SSH link or a stopped tmux client does.
    void stopReadingOutput() { stopReading(); }

    // Set the terminal's size as its window would.
    void setSize(unsigned short rows, unsigned short columns) {
        // The tests call this before they construct the host that should see the new size.
        const winsize size{rows, columns, 0, 0};
        ASSERT_EQ(::ioctl(master_, TIOCSWINSZ, &size), 0);
    }

    // The host reads from and writes to this one descriptor. The fixture keeps it open, so the
    // terminal outlives a host and its modes can be read afterwards.
    int slave_ = -1;
    test::MachineServices services_;

private:
    void readOutput() {
        // The game's signals are for the thread under test, not this one.
        sigset_t signals;
        sigemptyset(&signals);
        // A signal sent to the process may be delivered to any thread that does not block it.
        // Handled here, it would not interrupt the host's sleep in the test's thread. The mask set
        // below covers this thread alone.
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGWINCH}) sigaddset(&signals, signal);
        ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        char buffer[4096];
        while (!stop_) {
            pollfd ready{master_, POLLIN, 0};
            // The timeout of 10 ms bounds how long stopReading() waits: without output, stop_ is
            // looked at again after each timeout.
            if (::poll(&ready, 1, 10) <= 0 || (ready.revents & POLLIN) == 0) continue;
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) continue;
            // Taken only around the append, so takeOutput() is not held up while this thread waits
            // in poll or read.
            std::lock_guard<std::mutex> lock(mutex_);
            output_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // May be called more than once, as after hangUp() or stopReadingOutput(): the second call
    // finds nothing to join. The reader is not started again.
    void stopReading() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
    }

    static void saveEnvironment(const char* name, std::optional<std::string>& saved) {
        const char* value = std::getenv(name);
        // The value is copied because a later setenv or unsetenv may invalidate the pointer. An
        // empty optional means the variable was unset, which is not the same as set to an empty
        // string.
        saved = value ? std::optional<std::string>(value) : std::nullopt;
    }

    static void restoreEnvironment(const char* name, const std::optional<std::string>& saved) {
        if (saved) {
            ::setenv(name, saved->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

    int master_ = -1;
    std::thread reader_;
    // Written by the test's thread and read by the reader without the mutex, hence atomic.
    std::atomic<bool> stop_{false};
    // Guards output_, which the reader appends to and takeOutput() cuts.
    std::mutex mutex_;
    std::string output_;
    std::optional<std::string> savedTerm_, savedLines_, savedColumns_, savedColorTerm_, savedNoColor_;
};

// Keys without a character of their own carry a PC scan code, such as 71 for Home or 75 for Left.
// The flag keeps them apart from characters: an ordinary 75 is the letter K.
HostKey extended(std::uint8_t scanCode) { return {true, scanCode}; }
HostKey ordinary(std::uint8_t code) { return {false, code}; }

TEST_F(PtyTerminal, HomeEndAndArrowsArriveWhicheverSequenceTheTerminalSends) {
    struct Sequence {
        const char* bytes;
        HostKey key;
    };
    // Home and End each come in four spellings, arrows in the CSI and the SS3 form. All of them
    // must work under all of the TERM values below, whatever the terminal's description says.
    const Sequence sequences[] = {
        {"\033[1~", extended(71)}, {"\033[H", extended(71)},  {"\033OH", extended(71)},  {"\033[7~", extended(71)},
        {"\033[4~", extended(79)}, {"\033[F", extended(79)},  {"\033OF", extended(79)},  {"\033[8~", extended(79)},
        {"\033[A", extended(72)},  {"\033OA", extended(72)},  {"\033[D", extended(75)},  {"\033OC", extended(77)},
        {"\033[5~", extended(73)}, {"\033[6~", extended(81)}, {"\033[2~", extended(82)}, {"\033[3~", extended(83)},
    };
    for (const char* term : {"tmux-256color", "xterm-256color", "xterm", "screen", "linux"}) {
        ::setenv("TERM", term, 1);
        // TERM is set before the construction, and the host is destroyed at the end of the round,
        // which frees the terminal for the next one.
        TerminalHost host(services_.forHost(), slave_, slave_);
        for (const Sequence& sequence : sequences) {
            SCOPED_TRACE(testing::Message() << "TERM=" << term << ", sequence ESC" << (sequence.bytes + 1));
            type(sequence.bytes);
            EXPECT_EQ(nextKey(host), sequence.key);
            // A sequence understood only in part would leave its tail, such as the tilde, as an
            // ordinary key.
            EXPECT_EQ(host.pollKey(), std::nullopt) << "the sequence left a key behind";
        }
    }
}

TEST_F(PtyTerminal, KeysStruckWhileTheGameIsBusyComeInOrder) {
    TerminalHost host(services_.forHost(), slave_, slave_);
    // Twelve bytes make nine keys: the arrow takes three bytes and the e acute two in UTF-8,
    // arriving as code 130 of code page 437. DEL arrives as Backspace, 8.
    const std::string typed = "ab\r\177\033[D\303\251M\x13\x11";  // a, b, Return, DEL, Left, e acute, M, Ctrl+S, Ctrl+Q
    type(typed);
    // The whole string must be waiting before the first poll, as it would be after a busy spell of
    // the game.
    waitForBytes(static_cast<int>(typed.size()));
    const HostKey expected[] = {ordinary('a'), ordinary('b'), ordinary(13), ordinary(8), extended(75),
                                ordinary(130), ordinary('M'), ordinary(19), ordinary(17)};
    for (const HostKey& key : expected) EXPECT_EQ(nextKey(host), key);
    EXPECT_EQ(host.pollKey(), std::nullopt);
}

TEST_F(PtyTerminal, LoneEscapeArrivesWithoutTheUsualSecondsDelay) {
    TerminalHost host(services_.forHost(), slave_, slave_);
    type("\033");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(nextKey(host), ordinary(27));
    // An ESC may be the start of a sequence, so the host has to wait a little before it calls it a
    // key. The limit includes the 10 ms steps of nextKey().
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    // The second ESC cannot continue a sequence begun by the first, so the first is a key of its
    // own and the second belongs to Down, scan code 80.
    type("\033\033[B");  // Escape struck just before an arrow
    EXPECT_EQ(nextKey(host), ordinary(27));
    EXPECT_EQ(nextKey(host), extended(80));
}

TEST_F(PtyTerminal, ASequenceSplitAfterItsEscIsReadWholeAfterTheGameWaitedAWhile) {
    TerminalHost host(services_.forHost(), slave_, slave_);
    host.present(CellGrid{});
    std::thread typist([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));  // the game waits at a menu meanwhile
        type("\033");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // lag splits Insert after its ESC
        type("[2~");
    });
    std::vector<HostKey> keys;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Two keys are expected. Had the tail been read as plain characters there would be four:
    // Escape, the bracket, the 2 and the tilde.
    while (keys.size() < 4 && std::chrono::steady_clock::now() < end) {
        host.idle(std::numeric_limits<double>::infinity());
        while (auto key = host.pollKey()) keys.push_back(*key);
        if (keys.size() >= 2) break;
    }
    typist.join();
    // With the typist finished, this gives stray keys time to turn up before the comparison.
    host.idle(0.6);
    while (auto key = host.pollKey()) keys.push_back(*key);
    // The Escape is reported before the lag is over, and the late tail must still be put together
    // into Insert.
    EXPECT_EQ(keys, (std::vector<HostKey>{ordinary(27), extended(82)})) << "the 2 of Insert would quit at the menu";
}

TEST_F(PtyTerminal, PresentSendsNothingForAnUnchangedGridAndLittleForOneCell) {
    TerminalHost host(services_.forHost(), slave_, slave_);
    CellGrid grid{};
    grid.fill(static_cast<Cell>(0x1F00 | 'x'));  // x in bright white on blue
    host.present(grid);
    // The grid has 2000 cells and no blanks, so the letters alone take 2000 bytes, with the
    // sequences on top.
    EXPECT_GT(takeOutput().size(), 2000u) << "the first present draws the whole screen";
    host.present(grid);
    EXPECT_EQ(takeOutput(), "") << "an unchanged grid was sent again";
    // Code 219 is sent as U+2588, three bytes in UTF-8.
    grid[12 * kColumns + 40] = static_cast<Cell>(0x1F00 | 219);  // a full block mid-screen
    host.present(grid);
    const std::string change = takeOutput();
    EXPECT_NE(change.find("\u2588"), std::string::npos);
    EXPECT_LT(change.size(), 60u) << "one changed cell sent " << change.size() << " bytes";
}

TEST_F(PtyTerminal, BlinkingCellsAreSentBlinkingInTheVgasColoursOrTheTerminalsOwn) {
    struct Case {
        const char* name;
        const char* colorTerm;
        bool terminalColors;
        // The cube's colours begin at 16, and 227 = 16 + 36 * 5 + 6 * 5 + 1, which is red 255,
        // green 255, blue 95. That is close to the VGA's 255, 255, 85.
        const char* yellow;  // the parameters of bright yellow
    };
    const Case cases[] = {
        {"256 colours: the nearest of the cube", nullptr, false, "38;5;227"},
        {"direct colour: the VGA's own", "truecolor", false, "38;2;255;255;85"},
        {"--terminal-colors: the theme's bright yellow", "truecolor", true, "93"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.colorTerm) {
            ::setenv("COLORTERM", c.colorTerm, 1);
        } else {
            ::unsetenv("COLORTERM");
        }
        TerminalHost host(services_.forHost(), slave_, slave_, c.terminalColors);
        CellGrid grid{};
        host.present(grid);
        // Drops the first full drawing, so that the next output holds only the change of one cell.
        takeOutput();
        // Bit 7 of the attribute is the blink, bits 4-6 the background, here 0, and the low four
        // bits the foreground, here 14.
        grid[0] = static_cast<Cell>(0x8E00 | 'B');  // blinking yellow on black
        host.present(grid);
        const std::string output = takeOutput();
        // Blink, parameter 5, must stand directly before the foreground, and the foreground must
        // come last. Other parameters may only precede them.
        EXPECT_TRUE(std::regex_search(output, std::regex(std::string("\033\\[([0-9;]+;)?5;") + c.yellow + "m")))
            << testing::PrintToString(output);
    }
    ::unsetenv("COLORTERM");
}

TEST_F(PtyTerminal, StopSignalsEndTheGameWithTheShellsStatus) {
    struct Case {
        int signal;
        int status;
    };
    // The statuses are 128 plus the signal's number, as shells report it: 2, 15 and 1 give 130,
    // 143 and 129.
    for (const Case c : {Case{SIGINT, 130}, Case{SIGTERM, 143}, Case{SIGHUP, 129}}) {
        SCOPED_TRACE(c.signal);
        TerminalHost host(services_.forHost(), slave_, slave_);
        EXPECT_EQ(host.pollKey(), std::nullopt);
        // The signal is handled before raise returns. The exception is expected only from the idle
        // that follows, not from the raise, which stands outside the try block.
        std::raise(c.signal);
        try {
            host.idle(0.01);
            ADD_FAILURE() << "the game went on after the signal";
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.status, c.status);
            EXPECT_FALSE(exit.message.empty());
        }
    }
}

TEST_F(PtyTerminal, AClosedTerminalEndsTheGameInsteadOfSpinning) {
    TerminalHost host(services_.forHost(), slave_, slave_);
    host.present(CellGrid{});
    hangUp();
    const auto start = std::chrono::steady_clock::now();
    try {
        // The host gets at most 1000 short rounds to notice that the far end is gone. The terminal
        // does not control this process, so no SIGHUP arrives and the descriptor itself has to
        // tell.
        for (int i = 0; i < 1000; ++i) {
            host.pollKey();
            host.idle(0.001);
        }
        ADD_FAILURE() << "the game kept polling a closed terminal";
    } catch (const ProgramExit& exit) {
        // The same status as for a SIGHUP: 128 + 1.
        EXPECT_EQ(exit.status, 129);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST_F(PtyTerminal, TimeOfDayIsTheLocalTime) {
    TerminalHost host(services_.forHost(), slave_, slave_);
    const char* zone = std::getenv("TZ");
    // Copied now, since the setenv calls below may invalidate the pointer.
    const std::optional<std::string> savedZone = zone ? std::optional<std::string>(zone) : std::nullopt;
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    const double utc = host.clock().secondsSinceMidnight();
    ::setenv("TZ", "<+05>-5", 1);  // five hours east of Greenwich
    ::tzset();
    const double east = host.clock().secondsSinceMidnight();
    // The zone goes back before the checks, so a failure does not carry the changed zone into
    // later tests.
    if (savedZone) {
        ::setenv("TZ", savedZone->c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
    // Adding a day and taking the remainder handles midnight between the zones: 22:00 UTC is 79200
    // s and 03:00 in the east 10800 s, so -68400 + 86400 = 18000 s, five hours. The second of
    // tolerance covers the time between the two readings.
    EXPECT_NEAR(std::fmod(east - utc + 86400.0, 86400.0), 5 * 3600.0, 1.0);
    EXPECT_GE(east, 0.0);
    EXPECT_LT(east, 86400.0);
}

TEST_F(PtyTerminal, TheTerminalModesComeBackAfterTheGame) {
    // Read before a host exists, as the state that must come back.
    termios before{};
    ASSERT_EQ(::tcgetattr(slave_, &before), 0);
    {
        // The inner scope matters: the host's destructor puts the modes back, and they are read
        // again only after it has run.
        TerminalHost host(services_.forHost(), slave_, slave_);
        host.present(CellGrid{});
        termios during{};
        ASSERT_EQ(::tcgetattr(slave_, &during), 0);
        EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u) << "keys would wait for a line end or echo";
        EXPECT_EQ(during.c_iflag & IXON, 0u) << "Ctrl+S would freeze the screen";
        EXPECT_NE(during.c_lflag & ISIG, 0u) << "Ctrl+C, Ctrl+\\ and Ctrl+Z would not act";
    }
    termios after{};
    ASSERT_EQ(::tcgetattr(slave_, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    // The control characters are an array, so they are compared as a string of bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.c_cc), sizeof after.c_cc),
              std::string(reinterpret_cast<const char*>(before.c_cc), sizeof before.c_cc));
}

TEST_F(PtyTerminal, AFullKeyQueueLeavesTheRestInTheTerminalAndLosesNothing) {
    TerminalHost host(services_.forHost(), slave_, slave_);
    // Small enough for the 4096-byte input buffer of a Linux terminal, so nothing is dropped
    // before the host reads.
    const int typed = 3000;
    type(std::string(typed, 'a') + "\r");
    waitForBytes(typed + 1);
    EXPECT_EQ(host.pollKey(), ordinary('a'));
    // The first poll fills the queue to its limit and hands out one key from it. Of the 3001 bytes
    // typed, all beyond that limit must still be in the terminal.
    EXPECT_EQ(bytesUnread(), typed + 1 - static_cast<int>(TerminalHost::kKeyQueueLimit))
        << "the host took in more keys than its queue holds";
    int letters = 1;
    // The count starts at 1 for the key already polled. The loop ends on the first key that is not
    // an a, which takes the Return out as well, or when nextKey() gives up after a second.
    for (std::optional<HostKey> key; (key = nextKey(host)) && *key == ordinary('a');) ++letters;
    EXPECT_EQ(letters, typed);
    EXPECT_EQ(bytesUnread(), 0) << "the Return after the keys was lost";
}

TEST_F(PtyTerminal, AnEndlessIdleSleepsUntilAKeyWithNoWakeUpMeanwhile) {
    TerminalHost host(services_.forHost(), slave_, slave_);
    host.present(CellGrid{});
    std::thread typist([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the player, not the test, waits
        type("k");
    });
    // Counts for this thread alone, so the switches of the reader and the typist do not disturb
    // the measurement.
    rusage before{};
    ::getrusage(RUSAGE_THREAD, &before);
    const auto start = std::chrono::steady_clock::now();
    host.idle(std::numeric_limits<double>::infinity());
    const auto slept = std::chrono::steady_clock::now() - start;
    rusage after{};
    ::getrusage(RUSAGE_THREAD, &after);
    typist.join();
    // A little less than the typist's 500 ms, because that thread started before the clock was
    // read.
    EXPECT_GE(slept, std::chrono::milliseconds(450));
    // A sleep in the kernel is a voluntary context switch. A host that woke at intervals to look
    // around would collect many in half a second.
    EXPECT_LE(after.ru_nvcsw - before.ru_nvcsw, 2) << "the host woke up while nothing happened";
    EXPECT_EQ(host.pollKey(), ordinary('k'));
}

TEST_F(PtyTerminal, AnEndlessIdleEndsForNewsOnTheWakeDescriptorAsForAKey) {
    TerminalHost host(services_.forHost(), slave_, slave_);
    host.present(CellGrid{});
    int news[2];
    ASSERT_EQ(::pipe(news), 0);
    // The host only watches the read end. The test keeps ownership, empties the pipe and closes
    // both ends itself.
    ASSERT_TRUE(host.wakeOnReadable(news[0]));
    std::thread network([&news] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_EQ(::write(news[1], "n", 1), 1);
    });
    const auto start = std::chrono::steady_clock::now();
    host.idle(std::numeric_limits<double>::infinity());
    network.join();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    // News ends the idle but is not turned into a key.
    EXPECT_EQ(host.pollKey(), std::nullopt);
    // Emptied by its owner, the descriptor no longer ends an idle; a key still does.
    char taken;
    ASSERT_EQ(::read(news[0], &taken, 1), 1);
    type("k");
    host.idle(std::numeric_limits<double>::infinity());
    EXPECT_EQ(host.pollKey(), ordinary('k'));
    ::close(news[0]);
    ::close(news[1]);
}

TEST_F(PtyTerminal, TheLineBelowTheScreenIsDrawnOnlyWhereTheTerminalHasARowForIt) {
    {
        TerminalHost host(services_.forHost(), slave_, slave_);
        host.present(CellGrid{});
        takeOutput();
        host.setLineBelow("Ann to move");
        EXPECT_EQ(takeOutput(), "") << "a terminal of 25 rows has no row below the screen";
    }
    // Clears what the first host wrote while it gave the terminal back, so it does not mix with
    // the output of the second.
    takeOutput();
    setSize(28, 90);
    TerminalHost host(services_.forHost(), slave_, slave_);
    host.present(CellGrid{});
    takeOutput();
    // The ESC in the text must not reach the terminal as a command. It is drawn as a question
    // mark, and the rest stays as plain characters.
    host.setLineBelow("Ann to move\033[2J");
    // Below the centred screen (rows 2-26, columns 6-85), the cursor and colours kept around it.
    const std::string line = "Ann to move?[2J";
    // ESC 7 and ESC 8 save and restore the cursor and its colours. Row 27 follows from the margin
    // (28 - 25) / 2 = 1 and column 6 from (90 - 80) / 2 = 5. The text has 15 characters, so 65
    // spaces fill the width and cover any older, longer line.
    EXPECT_EQ(takeOutput(), "\0337\033[27;6H\033[m" + line + std::string(80 - line.size(), ' ') + "\0338");
    host.setLineBelow("Ann to move\033[2J");
    EXPECT_EQ(takeOutput(), "") << "the same line again";
    // An empty text still writes 80 spaces, since the old line has to be wiped.
    host.setLineBelow("");
    EXPECT_EQ(takeOutput(), "\0337\033[27;6H\033[m" + std::string(80, ' ') + "\0338");
}

TEST_F(PtyTerminal, ATimedIdleEndsOnTimeAndAStopSignalEndsAnEndlessOne) {
    TerminalHost host(services_.forHost(), slave_, slave_);
    const auto start = std::chrono::steady_clock::now();
    host.idle(0.2);
    const double slept = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // An idle must not end early either, so the lower bound is exact.
    EXPECT_GE(slept, 0.2);
    EXPECT_LT(slept, 0.22) << "the idle ended late";

    // The delay lets the endless idle begin first, so the signal has to break into a sleep.
    std::thread sender([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(::getpid(), SIGTERM);  // to the process, as kill(1) sends it
    });
    try {
        host.idle(std::numeric_limits<double>::infinity());
        ADD_FAILURE() << "the idle outlived the signal";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, 143);
    }
    sender.join();
}

TEST_F(PtyTerminal, AStopEndsTheGameWithinASecondWhileTheTerminalDoesNotRead) {
    termios before{};
    ASSERT_EQ(::tcgetattr(slave_, &before), 0);
    // Held in an optional so that the test can destroy it at a chosen moment and include that in
    // the time measured.
    std::optional<TerminalHost> host(std::in_place, services_.forHost(), slave_, slave_);
    host->present(CellGrid{});
    // With nobody draining it, the terminal's buffer fills up and the host's writes can no longer
    // finish.
    stopReadingOutput();
    std::atomic<bool> sent{false};
    // A plain variable is enough: the sender writes it, and this thread reads it only after the
    // join.
    std::chrono::steady_clock::time_point sentAt;
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sentAt = std::chrono::steady_clock::now();
        sent = true;
        ::kill(::getpid(), SIGTERM);
    });
    // Stays empty if the loop runs out without an exit, and then the comparison with 143 fails.
    std::optional<int> status;
    try {
        // Every cell changes every frame until the terminal's buffer is full.
        for (int frame = 0; frame < 100000; ++frame) {
            CellGrid grid;
            // Attribute and letter both change from one frame to the next, so all 2000 cells have
            // to be sent again.
            grid.fill(static_cast<Cell>((frame % 2 == 0 ? 0x1E00 : 0x4F00) | ('a' + frame % 26)));
            host->present(grid);
        }
    } catch (const ProgramExit& exit) {
        status = exit.status;
    }
    sender.join();
    ASSERT_EQ(status, 143);
    ASSERT_TRUE(sent);
    host.reset();  // the terminal given back, as far as it can be
    // The second covers both the way out of a stuck present and the destructor, which must not
    // wait for the output to drain.
    EXPECT_LT(std::chrono::steady_clock::now() - sentAt, std::chrono::seconds(1));
    termios after{};
    ASSERT_EQ(::tcgetattr(slave_, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << "the terminal's modes were not put back";
}

TEST_F(PtyTerminal, TheTerminalsOwnSizeCountsNotLinesAndColumns) {
    struct Case {
        const char* lines;
        const char* columns;
    };
    // One pair is larger than the real 25 x 80 and one smaller, so trusting the variables would go
    // wrong in either direction.
    for (const Case c : {Case{"50", "200"}, Case{"10", "40"}}) {
        SCOPED_TRACE(testing::Message() << "LINES=" << c.lines << " COLUMNS=" << c.columns);
        ::setenv("LINES", c.lines, 1);
        ::setenv("COLUMNS", c.columns, 1);
        TerminalHost host(services_.forHost(), slave_, slave_);
        CellGrid grid;
        grid.fill(static_cast<Cell>(0x1E00 | 'k'));
        host.present(grid);
        const std::string output = takeOutput();
        EXPECT_EQ(output.find("needs a terminal"), std::string::npos);
        // Group 1 is the row and group 3 the column, which may be absent. A bare ESC[H goes to the
        // first cell and needs no check.
        const std::regex move("\033\\[([0-9]+)(;([0-9]+))?H");
        for (auto it = std::sregex_iterator(output.begin(), output.end(), move); it != std::sregex_iterator(); ++it) {
            EXPECT_LE(std::stoi((*it)[1]), 25) << "a move beyond the terminal: " << it->str().substr(1);
            if ((*it)[3].matched) {
                EXPECT_LE(std::stoi((*it)[3]), 80) << it->str().substr(1);
            }
        }
        // Guards the loop above, which would pass on empty output: 2000 cells of one letter take
        // at least 2000 bytes.
        EXPECT_GT(output.size(), 2000u) << "the screen was not drawn";
    }
}

TEST_F(PtyTerminal, NoColorDrawsWithoutColours) {
    ::setenv("NO_COLOR", "1", 1);
    TerminalHost host(services_.forHost(), slave_, slave_);
    CellGrid grid;
    // The 2000 cells run through the attributes 0-127 many times, so each pairing of foreground
    // and background without blink occurs.
    for (std::size_t k = 0; k < grid.size(); ++k) grid[k] = static_cast<Cell>((k % 128) << 8 | 'z');
    host.present(grid);
    const std::string output = takeOutput();
    const std::regex sgr("\033\\[([0-9;]*)m");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), sgr); it != std::sregex_iterator(); ++it) {
        std::stringstream parameters((*it)[1]);
        for (std::string parameter; std::getline(parameters, parameter, ';');) {
            // Allowed are reset, bold, blink and reverse, and the codes that end the last three. A
            // colour would bring a parameter from 30 upwards, such as 38 or 44.
            EXPECT_TRUE(parameter.empty() || parameter == "0" || parameter == "1" || parameter == "5" ||
                        parameter == "7" || parameter == "22" || parameter == "25" || parameter == "27")
                << "a colour in " << it->str().substr(1);
        }
    }
}

TEST_F(PtyTerminal, AHugeTerminalCostsNoMoreThanTheGamesScreen) {
    setSize(9999, 9999);
    // The peak memory of the process, read before the host exists, so that the difference at the
    // end is growth during this test.
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    {
        TerminalHost host(services_.forHost(), slave_, slave_);
        CellGrid grid;
        grid.fill(static_cast<Cell>(0x1E00 | 'k'));
        host.present(grid);
        // The terminal has almost 100 million cells, and the limit leaves ten bytes for each of
        // the 2000 that are drawn.
        EXPECT_LT(takeOutput().size(), 20000u);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    // On Linux ru_maxrss is in kilobytes, so the limit is 50 MB. A single byte kept for each cell
    // of the terminal would already take about twice that.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 50 * 1024) << "kilobytes taken for a screen of 80 x 25";
}

TEST_F(PtyTerminal, AnUnusableTermIsQuotedPrintablyAndCutShort) {
    ::setenv("TERM", ("\033]0;owned\007" + std::string(120000, 'a')).c_str(), 1);
    try {
        TerminalHost host(services_.forHost(), slave_, slave_);
        ADD_FAILURE() << "the host took a terminal nobody describes";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        // The name has more than 120000 characters, so the message can only hold its beginning.
        EXPECT_LT(message.size(), 300u);
        EXPECT_TRUE(std::all_of(message.begin(), message.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
            << message;
        // An unprintable byte appears as a backslash, an x and two hexadecimal digits: ESC as 1B
        // and BEL as 07. The printable characters around them stay as they are.
        EXPECT_NE(message.find("\\x1B]0;owned\\x07aaa"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace kazoot
