#include "flow/player_entry.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/image_loader.h"
#include "console/pc_colors.h"
#include "console/pc_keys.h"
#include "console/region.h"
#include "console/wait.h"
#include "console/window.h"
#include "field/play_game.h"
#include "flow/count_text.h"
#include "flow/line_editor.h"
#include "flow/target_score.h"
#include "flow/winner.h"
#include "players/computer_seat.h"

namespace kazoot {

namespace {

constexpr int kCountRow = 10;     // "Number of players ==> " from column 29,
constexpr int kCountColumn = 29;  // so the two-character field is columns 51-52
constexpr int kCountLength = 2;
constexpr int kMessageRow = 13;     // the bad-count message, with its key prompt below
constexpr int kNameRowBefore = 13;  // player i's name is asked on row 13 + i (14-23)
constexpr int kNameColumn = 27;     // "Player  1  ==> " from here puts the name at column 42
constexpr int kNameLength = 10;     // a name holds at most 10 characters

// The rectangle saved under the confirmation window: it holds the window's
// rows 15-23 and columns 13-62, shadow included.
constexpr int kSaveTop = 14, kSaveLeft = 12, kSaveBottom = 23, kSaveRight = 68;
// The confirmation window's interior.
constexpr int kBoxTop = 16, kBoxLeft = 16, kBoxBottom = 21, kBoxRight = 61;
constexpr int kDoubleFrame = 2;
constexpr int kQuestionRow = 18;  // "Are the names correct (Y/N)" inside the window
constexpr int kQuestionColumn = 26;
constexpr int kAnswerRow = 20;  // "Yes!" or "No!" below the question
constexpr int kAnswerColumn = 35;
constexpr float kYesSeconds = 0.5f;  // "Yes!" stays half a second,
constexpr float kNoSeconds = 1.0f;   // "No!" a whole second

// No players: the names and banked totals of the last game go, and with
// them the turn of a seat that may not exist in the next game.
void clearPlayers(GameState& state) {
    state.playerNames.clear();
    state.playerTotals.clear();
    state.seatPlayers.clear();
    state.currentPlayer = 0;
}

// Ask for the number of players until it is 1 to 10.
int askCount(Console& console) {
    for (;;) {
        console.setColor(white, blue);
        console.setCursor(kCountRow, kCountColumn);
        console.printText("Number of players ==> ", Ending::stay);
        std::string typed;
        editLine(console, typed, kCountLength);
        const double count = numberFromText(typed);
        if (count >= 1 && count <= 10) return static_cast<int>(count);

        console.beep();
        console.setColor(lightGrey, blue);
        console.setCursor(kMessageRow, kCountColumn);
        console.printText("Must be between 1 and 10", Ending::stay);
        console.setCursor(kMessageRow + 1, kCountColumn);
        console.printText("Press any key. . .", Ending::stay);
        console.waitForKey();
        loadImage(console, "input2.dat");
    }
}

// Seat `count` players with a banked total of 0 and ask each name in turn,
// one row each, numbered from 1.
void askNames(Console& console, GameState& state, int count) {
    state.playerNames.assign(static_cast<std::size_t>(count), "");
    state.playerTotals.assign(static_cast<std::size_t>(count), 0);
    state.seatPlayers.assign(static_cast<std::size_t>(count), SeatPlayer::person);
    for (int i = 0; i < count; ++i) {
        console.setCursor(kNameRowBefore + i + 1, kNameColumn);
        console.printText("Player ", Ending::stay);
        console.printNumber(i + 1, Ending::stay);
        console.printText(" ==> ", Ending::stay);
        const FieldFill computerSeat = [&console, &state, i](const HostKey& key) -> std::optional<std::string> {
            const std::optional<SeatPlayer> level = computerKey(key);
            if (!level) return std::nullopt;
            state.seatPlayers[static_cast<std::size_t>(i)] = *level;
            if (*level == SeatPlayer::hardComputer && !console.hasIdleWork()) {
                // The hard values are worked out in the idle time of this
                // screen and the next; the game finishes them if need be.
                const bool houseRules = state.houseRules;
                console.setIdleWork([houseRules] { return prepareHardPolicy(houseRules); });
            }
            return unusedComputerName(state, *level, i);
        };
        editLine(console, state.playerNames[i], kNameLength, computerSeat);
    }
}

// Open the confirmation window over the names, keeping the cells under it in
// `under`, and wait for a yes or a no.
bool namesConfirmed(Console& console, SaveBuffer& under) {
    console.beep();
    saveRegion(console, kSaveTop, kSaveLeft, kSaveBottom, kSaveRight, under);
    int style = kDoubleFrame;
    int explode = 1;
    int shadow = 1;
    MAKEWIND(console, kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, style, white, black, explode, shadow, "");
    console.setCursor(kQuestionRow, kQuestionColumn);
    console.setColor(white, black);
    console.printText("Are the names correct (Y/N)", Ending::stay);
    for (;;) {
        const HostKey key = console.waitForKey();
        if (key == ordinaryKey('y') || key == ordinaryKey('Y')) return true;
        if (key == ordinaryKey('n') || key == ordinaryKey('N')) return false;
    }
}

// Show the answer below the question and hold it a moment (Escape hurries it).
void showAnswer(Console& console, const char* answer, float seconds) {
    console.setColor(white, black);
    console.setCursor(kAnswerRow, kAnswerColumn);
    console.printText(answer, Ending::stay);
    WAIT(console, seconds);
}

}  // namespace

// The computer level a key of the name field asks for: F2 easy, F3 hard.
std::optional<SeatPlayer> computerKey(const HostKey& key) {
    if (key == extendedKey(kEasyKey)) return SeatPlayer::easyComputer;
    if (key == extendedKey(kHardKey)) return SeatPlayer::hardComputer;
    return std::nullopt;
}

// The first name of the level's list that no other seat has.
std::string unusedComputerName(const GameState& state, SeatPlayer level, int seat) {
    for (int index = 0; index < kComputerNames; ++index) {
        const std::string_view name = computerName(level, index);
        bool taken = false;
        for (int other = 0; other < state.playerCount(); ++other) {
            if (other != seat && state.playerNames[static_cast<std::size_t>(other)] == name) taken = true;
        }
        if (!taken) return std::string(name);
    }
    return std::string(computerName(level, seat));
}

// Players, names and their confirmation; then the target score and the game.
void enterPlayers(Console& console, GameState& state, GameObserver& observer) {
    clearPlayers(state);
    state.table.runningTotal = 0;
    for (;;) {
        loadImage(console, "input2.dat");
        askNames(console, state, askCount(console));
        SaveBuffer under{};
        if (namesConfirmed(console, under)) break;
        showAnswer(console, "No!", kNoSeconds);
        restoreRegion(console, kSaveTop, kSaveLeft, kSaveBottom, kSaveRight, under);
        // The names typed are thrown away with the answer, so no old name
        // lingers beyond a smaller count asked next.
        clearPlayers(state);
    }
    showAnswer(console, "Yes!", kYesSeconds);
    console.clearScreen();
    chooseTarget(console, state.targetScore);
    if (playGame(console, state, observer) == GameEnd::won) showWinner(console, state);
}

}  // namespace kazoot
