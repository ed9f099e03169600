// How many bytes the terminal host sends: the real TerminalHost drawing on a
// pseudo-terminal, with a virtual clock and keys chosen from the screen, so
// every run of a session draws the same frames. Three sessions: start-up with
// the credits hurried (the baseline), the same with the credits rolling at
// the readable pace, and the baseline plus one two-player game to the winner.
// The credits roll is counted alone, from its first frame to the picture
// after it; the game is its session less the baseline. Both are set against
// what a reference encoder (terminal_bytes_reference.h) sends for the same
// frames in the same kind of colour sequences, and against what a room
// device of kazoot-server receives for them (room_frame_bytes.h).
//
// Usage: terminal_bytes IMAGES_FOLDER [sixteen|256|direct]
//   TERM says which terminal's bytes to count; the colours are the
//   terminal's own sixteen (--terminal-colors), the VGA's in 256 colours
//   (the default under TERM=*-256color) or the VGA's in direct colour
//   (COLORTERM=truecolor).

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "console/console.h"
#include "console/cp437.h"
#include "console/image_loader.h"
#include "console/program_exit.h"
#include "flow/startup.h"
#include "hosts/scripted/scripted_host.h"
#include "hosts/terminal/terminal_host.h"
#include "room_frame_bytes.h"
#include "rules/game_state.h"
#include "terminal_bytes_reference.h"

namespace {

using namespace kazoot;

enum class Session { baseline, credits, game };

constexpr double kThinkSeconds = 0.15;  // virtual time between a screen and the key struck on it
constexpr long kPictureCells = 1000;    // a screen with this many cells drawn is a whole picture
constexpr Cell kBlankCell = 0x0720;     // a blank, grey on black, as a cleared screen holds

// What one session drew and sent.
struct Figures {
    long bytes = 0;            // everything the terminal received
    long updates = 0;          // presents that changed the screen
    long changedCells = 0;     // cells that differed from the screen before
    long firstFrameBytes = 0;  // bytes of the first whole picture, drawn over a blank screen
    long referenceBytes = 0;   // what the reference encoder sends for the same frames
    long roomBytes = 0;        // what a room device receives for the same frames, deflated
    long roomPlainBytes = 0;   // the same where the device offers no permessage-deflate
};

// The credits roll alone.
struct Roll {
    long bytes = 0;
    long updates = 0;
    long changedCells = 0;
    long referenceBytes = 0;  // what the reference encoder sends
    long roomBytes = 0;       // what a room device receives, deflated
    long roomPlainBytes = 0;  // and without permessage-deflate
};

// The text of `length` cells from (row, column) on.
std::string textAt(const Console& console, int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c) text += static_cast<char>(console.cell(row, c) & 0xFF);
    return text;
}

// A picture as it shows on a cleared screen.
CellGrid picture(const std::filesystem::path& folder, const std::string& name) {
    ScriptedHost host;
    Console console(host);
    console.setImageFolder(folder);
    console.clearScreen();
    loadImage(console, name);
    return console.cells();
}

// The terminal host on a pseudo-terminal, on a virtual clock (with tones
// and printing only recorded), answering its own key polls from what the
// screen shows.
class BenchHost : private ScriptedServices, public TerminalHost {
public:
    BenchHost(int fd, Session session, const GameState& state, const std::atomic<long>& received,
              const std::filesystem::path& images, bench::ColorStyle style)
        : ScriptedServices(36000.0),
          TerminalHost(HostServices{virtualClock, recordedTones, recordedPrinter}, fd, fd,
                       style == bench::ColorStyle::sixteen),
          session_(session),
          state_(state),
          received_(received),
          bible_(picture(images, "bible.dat")),
          menu_(picture(images, "menu.dat")),
          reference_(style) {}
    void attach(const Console& console) { console_ = &console; }
    const Figures& figures() const { return figures_; }
    const Roll& roll() const { return roll_; }

    void present(const CellGrid& cells) override {
        long changed = 0;
        long drawn = 0;  // cells other than grey-on-black blanks
        for (int k = 0; k < kCellCount; ++k) {
            changed += cells[k] != last_[k] ? 1 : 0;
            drawn += cells[k] != kBlankCell && cells[k] != 0 ? 1 : 0;
        }
        long reference = 0;
        const bench::RoomFrameBytes::Sent room = room_.present(cells);
        figures_.roomBytes += room.deflated;
        figures_.roomPlainBytes += room.plain;
        if (changed > 0) {
            ++figures_.updates;
            figures_.changedCells += changed;
            reference = static_cast<long>(reference_.frame(cells).size());
            figures_.referenceBytes += reference;
        }
        if (rollState_ == RollState::starting && changed > 0) {
            rollState_ = RollState::rolling;
            rollFrom_ = settledBytes();
        }
        if (rollState_ == RollState::rolling && changed > 0) {
            ++roll_.updates;
            roll_.changedCells += changed;
            roll_.referenceBytes += reference;
            roll_.roomBytes += room.deflated;
            roll_.roomPlainBytes += room.plain;
        }
        last_ = cells;
        if (figures_.firstFrameBytes != 0 || drawn < kPictureCells) {
            TerminalHost::present(cells);
            return;
        }
        const long before = settledBytes();
        TerminalHost::present(cells);
        figures_.firstFrameBytes = settledBytes() - before;
    }
    // A key only after the player has had a moment to see the screen, so
    // each screen on the way is shown, as it would be to a person.
    std::optional<HostKey> pollKey() override {
        if (virtualClock.now() - lastKeyAt_ < kThinkSeconds) return std::nullopt;
        std::optional<HostKey> key = nextKey();
        if (key) lastKeyAt_ = virtualClock.now();
        return key;
    }
    // A sleep until a key lasts as long as the player thinks.
    void idle(double seconds) override { virtualClock.advance(std::min(std::max(seconds, 0.0), kThinkSeconds)); }

private:
    enum class Step { opening, creditsPrompt, devotional, menu, entry, confirm, target, play, leave };
    enum class RollState { before, starting, rolling, done };

    // The bytes received once the terminal has stopped receiving for a moment.
    long settledBytes() const {
        long seen = received_.load();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            const long now = received_.load();
            if (now == seen) return now;
            seen = now;
        }
    }

    static HostKey plain(char c) { return HostKey{false, static_cast<std::uint8_t>(c)}; }

    // The key a player would strike now, or none while the game is busy.
    std::optional<HostKey> nextKey() {
        if (!queued_.empty()) {
            const HostKey key = queued_.front();
            queued_.pop_front();
            return key;
        }
        const Console& c = *console_;
        switch (step_) {
            case Step::opening: step_ = Step::creditsPrompt; return plain(' ');
            case Step::creditsPrompt:
                if (textAt(c, 10, 25, 32) != "Press Return to see the credits.") return std::nullopt;
                step_ = Step::devotional;
                if (session_ == Session::credits) {
                    rollState_ = RollState::starting;
                    return plain('\r');
                }
                return plain(' ');
            case Step::devotional:
                if (c.cells() != bible_) return std::nullopt;
                if (rollState_ == RollState::rolling) {  // the roll is over; the picture is not yet drawn
                    rollState_ = RollState::done;
                    roll_.bytes = settledBytes() - rollFrom_;
                }
                step_ = Step::menu;
                return plain(' ');
            case Step::menu:
                if (c.cells() != menu_) return std::nullopt;
                if (session_ != Session::game) return plain('2');
                step_ = Step::entry;
                return plain('1');
            case Step::entry:
                if (textAt(c, 10, 29, 17) != "Number of players") return std::nullopt;
                for (char k : std::string_view("2\rann\rbob\r")) queued_.push_back(plain(k));
                step_ = Step::confirm;
                return nextKey();
            case Step::confirm:
                if (textAt(c, 18, 26, 5) != "Are t") return std::nullopt;
                step_ = Step::target;
                return plain('y');
            case Step::target:
                if (textAt(c, 20, 35, 4) == "Yes!" || textAt(c, 18, 26, 5) == "Are t") return std::nullopt;
                step_ = Step::play;
                return plain('\r');
            case Step::play: return playKey();
            case Step::leave:
                if (c.cells() != menu_) return std::nullopt;
                return plain('2');
        }
        return std::nullopt;
    }

    // Set aside every scoring die, then roll on below 300 and pass from 300 on.
    std::optional<HostKey> playKey() {
        const Console& c = *console_;
        if (textAt(c, 11, 32, 18) == "Press key for Menu") {
            step_ = Step::leave;
            return plain(' ');
        }
        if (textAt(c, 2, 33, 17) == "We have a Winner!") return plain('x');
        if (showsKazoot(c)) return std::nullopt;  // let the KAZOOT window's pause run
        for (int die = 1; die <= 5; ++die) {
            const int face = state_.table.diceValues[die];
            const bool scores = face == 1 || face == 5 || (face >= 2 && state_.table.faceCounts[face] >= 3);
            if (!scores) continue;
            if (state_.table.selectedDie < die) return HostKey{true, 77};  // right
            if (state_.table.selectedDie > die) return HostKey{true, 75};  // left
            return plain(' ');
        }
        const int wanted = state_.table.runningTotal >= 300 ? 2 : 1;
        if (state_.selectedOption < wanted) return HostKey{true, 80};  // down
        if (state_.selectedOption > wanted) return HostKey{true, 72};  // up
        return plain('\r');
    }

    // Whether the KAZOOT window with its block-letter banner is open.
    static bool showsKazoot(const Console& c) {
        int blocks = 0;
        for (int row = 14; row <= 18; ++row) {
            for (int column = 15; column <= 70; ++column) blocks += (c.cell(row, column) & 0xFF) == 219 ? 1 : 0;
        }
        return blocks > 20;  // full blocks (219) of the six letters
    }

    Session session_;
    const GameState& state_;
    const std::atomic<long>& received_;
    const Console* console_ = nullptr;
    CellGrid bible_, menu_, last_{};
    bench::ReferenceEncoder reference_;
    bench::RoomFrameBytes room_;
    Figures figures_;
    Step step_ = Step::opening;
    std::deque<HostKey> queued_;
    double lastKeyAt_ = 0.0;
    RollState rollState_ = RollState::before;
    long rollFrom_ = 0;
    Roll roll_;
};

// Play one session on a fresh pseudo-terminal of 80 x 25 and count.
Figures run(Session session, const std::filesystem::path& images, bench::ColorStyle style, Roll* roll = nullptr) {
    int master = -1, slave = -1;
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        std::perror("openpty");
        std::exit(1);
    }
    std::atomic<long> received{0};
    std::thread reader([&] {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            received += n;
        }
    });
    Figures figures;
    {
        GameState state;
        BenchHost host(slave, session, state, received, images, style);
        Console console(host);
        host.attach(console);
        console.setImageFolder(images);
        try {
            startUp(console, state);
        } catch (const ProgramExit& exit) {
            if (exit.status != 0) {
                std::fprintf(stderr, "the session ended with status %d: %s\n", exit.status, exit.message.c_str());
                std::exit(1);
            }
        }
        figures = host.figures();
        if (roll != nullptr) *roll = host.roll();
    }
    ::close(slave);
    reader.join();
    ::close(master);
    figures.bytes = received.load();
    return figures;
}

// The difference of two sessions' figures.
Figures minus(const Figures& a, const Figures& b) {
    return {a.bytes - b.bytes,
            a.updates - b.updates,
            a.changedCells - b.changedCells,
            0,
            a.referenceBytes - b.referenceBytes,
            a.roomBytes - b.roomBytes,
            a.roomPlainBytes - b.roomPlainBytes};
}

constexpr double kGoal = 1.3;  // at most this many times the reference encoder's bytes

// One line: what was sent against the reference encoder.
void report(const char* what, long bytes, long updates, long changedCells, long referenceBytes) {
    const double ratio = static_cast<double>(bytes) / static_cast<double>(referenceBytes);
    std::printf(
        "%-16s %7ld bytes sent, %5ld updates, %7ld cells changed; the reference encoder: %7ld bytes; "
        "ratio %.2f (goal: at most %.1f, %s)\n",
        what, bytes, updates, changedCells, referenceBytes, ratio, kGoal, ratio <= kGoal ? "met" : "NOT met");
}

// One line: what a room device receives for the same frames against what
// the terminal host sent.
void reportRoom(const char* what, long terminalBytes, long roomBytes, long roomPlainBytes) {
    const double ratio = static_cast<double>(roomBytes) / static_cast<double>(terminalBytes);
    std::printf(
        "%-16s a room device receives %7ld bytes deflated (%7ld plain); %.2fx the terminal host's "
        "(goal: at most %.1fx, %s)\n",
        what, roomBytes, roomPlainBytes, ratio, kGoal, ratio <= kGoal ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: terminal_bytes IMAGES_FOLDER [sixteen|256|direct]\n");
        return 2;
    }
    const std::filesystem::path images = argv[1];
    const std::string_view colors = argc == 3 ? argv[2] : "256";
    bench::ColorStyle style = bench::ColorStyle::cube256;
    if (colors == "sixteen") {
        style = bench::ColorStyle::sixteen;
    } else if (colors == "direct") {
        style = bench::ColorStyle::direct;
    } else if (colors != "256") {
        std::fprintf(stderr, "terminal_bytes: colours are sixteen, 256 or direct\n");
        return 2;
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // no tones are played; counts only bytes
    if (style == bench::ColorStyle::direct) {
        ::setenv("COLORTERM", "truecolor", 1);
    } else {
        ::unsetenv("COLORTERM");
    }
    ::unsetenv("NO_COLOR");
    const Figures baseline = run(Session::baseline, images, style);
    Roll roll;
    run(Session::credits, images, style, &roll);
    const Figures game = minus(run(Session::game, images, style), baseline);
    std::printf("TERM=%s, colours: %s; a full repaint (the opening picture over a blank screen): %ld bytes\n",
                std::getenv("TERM") ? std::getenv("TERM") : "",
                colors == "sixteen"  ? "the terminal's sixteen"
                : colors == "direct" ? "the VGA's, direct"
                                     : "the VGA's, nearest of 256",
                baseline.firstFrameBytes);
    report("credits roll", roll.bytes, roll.updates, roll.changedCells, roll.referenceBytes);
    report("two-player game", game.bytes, game.updates, game.changedCells, game.referenceBytes);
    reportRoom("credits roll", roll.bytes, roll.roomBytes, roll.roomPlainBytes);
    reportRoom("two-player game", game.bytes, game.roomBytes, game.roomPlainBytes);
    return 0;
}
