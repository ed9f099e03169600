// How many bytes the terminal host sends: the real TerminalHost drawing on a
// pseudo-terminal, with a virtual clock and keys chosen from the screen, so
// every run of a session draws the same frames. Three sessions: start-up with
// the credits hurried (the baseline), the same with the credits rolling at
// the readable pace, and the baseline plus one two-player game to the winner.
// The credits roll is counted alone, from its first frame to the picture
// after it, against a model of the least an encoder must send: only the
// cells that changed, after scrolling the text window with a scroll region
// where that helps. The game is its session less the baseline.
//
// Usage: terminal_bytes IMAGES_FOLDER   (TERM says which terminal's bytes to count)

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
#include "engine/game_state.h"
#include "flow/startup.h"
#include "hosts/scripted/scripted_host.h"
#include "hosts/terminal/terminal_host.h"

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
};

// The credits roll alone.
struct Roll {
    long bytes = 0;
    long updates = 0;
    long changedCells = 0;
    long minimumBytes = 0;  // what the changed-cells encoder would send
};

constexpr int kTextRows = 24;  // rows 1-24 scroll; row 25 stays

bool isBlank(Cell cell) {
    const int code = cell & 0xFF;
    return code == 0 || code == 32 || code == 255;
}

// Whether two cells look the same: a blank shows only its background.
bool looksSame(Cell a, Cell b) { return a == b || (isBlank(a) && isBlank(b) && (a & 0x7000) == (b & 0x7000)); }

long decimalLength(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// The least an encoder sends to turn what the terminal shows into `after`:
// a scroll of the text window where rows moved up (set the region, go to
// its last row, one line feed a row, reset the region; the rows coming in
// are blank), then for each run of changed cells a cursor move, a colour
// change where the colour differs, and the glyphs (a gap of up to three
// unchanged cells is written over rather than jumped). `attribute` is the
// colour the terminal has at the start and is left with.
long minimumBytes(const CellGrid& before, const CellGrid& after, int& attribute) {
    const auto rowLooksSame = [](const CellGrid& a, int ra, const CellGrid& b, int rb) {
        for (int c = 0; c < kColumns; ++c) {
            if (!looksSame(a[ra * kColumns + c], b[rb * kColumns + c])) return false;
        }
        return true;
    };
    CellGrid base = before;
    long bytes = 0;
    // The move that finds the most rows of the text window again, if it beats not moving.
    const auto rowsFound = [&](int up) {
        int rows = 0;
        for (int r = 0; r + up < kTextRows; ++r) rows += rowLooksSame(after, r, before, r + up) ? 1 : 0;
        return rows;
    };
    int best = 0;
    for (int up = 1; up < kTextRows; ++up) {
        if (rowsFound(up) > rowsFound(best)) best = up;
    }
    if (best > 0 && rowsFound(best) > rowsFound(0) + 1) {
        std::copy(before.begin() + best * kColumns, before.begin() + kTextRows * kColumns, base.begin());
        std::fill(base.begin() + (kTextRows - best) * kColumns, base.begin() + kTextRows * kColumns, kBlankCell);
        bytes += 7 + 8 + best + 7;  // ESC[1;24r ESC[24;1H, a line feed a row, ESC[1;25r
    }
    const auto sgrLength = [](int attr) {  // ESC [ 3x ; 4x m, with ;5 for blink
        return 8L + ((attr & 0x80) != 0 ? 2 : 0);
    };
    int cursor = -1;  // cell the cursor is at
    for (int k = 0; k < kCellCount; ++k) {
        if (looksSame(base[k], after[k])) continue;
        if (cursor != k) {
            const bool gap = cursor >= 0 && cursor / kColumns == k / kColumns && k > cursor && k - cursor <= 3;
            if (gap) {
                for (int g = cursor; g < k; ++g) {
                    if ((after[g] >> 8) != attribute) bytes += sgrLength(attribute = after[g] >> 8);
                    bytes += static_cast<long>(cp437ToUtf8(static_cast<std::uint8_t>(after[g] & 0xFF)).size());
                }
            } else {
                bytes += 4 + decimalLength(k / kColumns + 1) + decimalLength(k % kColumns + 1);  // ESC [ r ; c H
            }
        }
        const int wanted = after[k] >> 8;
        if (wanted != attribute && !(isBlank(after[k]) && (wanted & 0x70) == (attribute & 0x70))) {
            bytes += sgrLength(attribute = wanted);
        }
        bytes +=
            isBlank(after[k]) ? 1 : static_cast<long>(cp437ToUtf8(static_cast<std::uint8_t>(after[k] & 0xFF)).size());
        cursor = k + 1;
    }
    return bytes;
}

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
              const std::filesystem::path& images)
        : ScriptedServices(36000.0),
          TerminalHost(HostServices{virtualClock, recordedTones, recordedPrinter}, fd, fd),
          session_(session),
          state_(state),
          received_(received),
          bible_(picture(images, "bible.dat")),
          menu_(picture(images, "menu.dat")) {}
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
        if (changed > 0) {
            ++figures_.updates;
            figures_.changedCells += changed;
        }
        if (rollState_ == RollState::starting && changed > 0) {
            rollState_ = RollState::rolling;
            rollFrom_ = settledBytes();
        }
        if (rollState_ == RollState::rolling && changed > 0) {
            ++roll_.updates;
            roll_.changedCells += changed;
            roll_.minimumBytes += minimumBytes(last_, cells, rollAttribute_);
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
    Figures figures_;
    Step step_ = Step::opening;
    std::deque<HostKey> queued_;
    double lastKeyAt_ = 0.0;
    RollState rollState_ = RollState::before;
    long rollFrom_ = 0;
    int rollAttribute_ = 0x07;  // the terminal's colours when the roll begins
    Roll roll_;
};

// Play one session on a fresh pseudo-terminal of 80 x 25 and count.
Figures run(Session session, const std::filesystem::path& images, Roll* roll = nullptr) {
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
        BenchHost host(slave, session, state, received, images);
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

// One line of figures: the part's bytes against full repaints and changed cells.
void report(const char* what, const Figures& part, long fullRepaintBytes) {
    const double full = static_cast<double>(part.updates) * static_cast<double>(fullRepaintBytes);
    std::printf(
        "%-14s %7ld bytes sent, %5ld updates, %7ld cells changed; a full repaint per update: %9.0f bytes "
        "(what was sent is %.1f%% of that); %.2f bytes per changed cell\n",
        what, part.bytes, part.updates, part.changedCells, full, 100.0 * static_cast<double>(part.bytes) / full,
        static_cast<double>(part.bytes) / static_cast<double>(part.changedCells));
}

// The difference of two sessions' figures.
Figures minus(const Figures& a, const Figures& b) {
    return {a.bytes - b.bytes, a.updates - b.updates, a.changedCells - b.changedCells, 0};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: terminal_bytes IMAGES_FOLDER\n");
        return 2;
    }
    const std::filesystem::path images = argv[1];
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // no tones are played; counts only bytes
    const Figures baseline = run(Session::baseline, images);
    Roll roll;
    const Figures credits = run(Session::credits, images, &roll);
    const Figures game = run(Session::game, images);
    std::printf("TERM=%s; a full repaint (the opening picture drawn over a blank screen): %ld bytes\n",
                std::getenv("TERM") ? std::getenv("TERM") : "", baseline.firstFrameBytes);
    report("start-up", baseline, baseline.firstFrameBytes);
    (void)credits;
    const double ratio = static_cast<double>(roll.bytes) / static_cast<double>(roll.minimumBytes);
    std::printf(
        "%-14s %7ld bytes sent, %5ld updates, %7ld cells changed; the changed-cells encoder: %ld bytes; "
        "ratio %.2f (goal: at most 1.5, %s)\n",
        "credits roll", roll.bytes, roll.updates, roll.changedCells, roll.minimumBytes, ratio,
        ratio <= 1.5 ? "met" : "NOT met");
    report("two-player game", minus(game, baseline), baseline.firstFrameBytes);
    return 0;
}
