#include "field/play_game.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/image_loader.h"
#include "console/pc_colors.h"
#include "console/region.h"
#include "console/window.h"
#include "field/field_keys.h"
#include "field/play_field.h"
#include "field/print_at.h"
#include "field/roll.h"
#include "field/set_aside.h"
#include "info/help_tables.h"
#include "info/instructions.h"
#include "players/computer_seat.h"
#include "rules/rules_model.h"
#include "rules/scoring.h"

namespace kazoot {

namespace {

// How a turn came to its end.
enum class TurnEnd {
    nextPlayer,  // a pass or a KAZOOT
    quit,        // "q" twice: back to the menu
    won,         // the winner was announced
};

constexpr int kQuitRow = 22;
constexpr int kQuitColumn = 55;
constexpr std::string_view kQuitPrompt = "Press Q again to Quit!";
constexpr int kWinnerRow = 2;
constexpr int kWinnerColumn = 33;
constexpr int kBustBlankColumn = 35;  // a stretch of row 2 wiped when a turn ends in a KAZOOT
constexpr int kBustBlankWidth = 13;

// One of the help windows of the play field.
struct HelpWindow {
    int savedTop, savedLeft, savedBottom, savedRight;  // the cells the window and its shadow cover
    int top, left, bottom, right;                      // its interior
    std::string_view title;
    void (*show)(Console&);
};

constexpr HelpWindow kInstructionsWindow{4, 11, 21, 68, 5, 14, 19, 67, "Help Menu", showInstructions};
constexpr HelpWindow kPointsWindow{4, 11, 19, 40, 5, 14, 17, 39, "Points", showPointsHelp};
constexpr HelpWindow kOddsWindow{4, 11, 14, 40, 5, 14, 12, 39, "Odds", showOddsHelp};

// Open a help window over the play field, run it, and put the field back.
void openHelpWindow(Console& console, const HelpWindow& window) {
    SaveBuffer under{};
    saveRegion(console, window.savedTop, window.savedLeft, window.savedBottom, window.savedRight, under);
    int style = 2;  // double line
    int explode = 1;
    int shadow = 1;
    // Bright white on black.
    MAKEWIND(console, window.top, window.left, window.bottom, window.right, style, white, black, explode, shadow,
             window.title);
    window.show(console);
    restoreRegion(console, window.savedTop, window.savedLeft, window.savedBottom, window.savedRight, under);
}

// "q" was struck: ask again; true when the player quits, false on "c".
bool confirmQuit(Console& console, GameState& state) {
    console.beep();
    printAt(console, kQuitRow, kQuitColumn, kQuitPrompt, yellow, blue);
    for (QuitAnswer answer = QuitAnswer::keepAsking; answer != QuitAnswer::playOn;) {
        answer = judgeQuitAnswer(console.waitForKey());
        if (answer == QuitAnswer::quit) return true;
    }
    blanksAt(console, kQuitRow, kQuitColumn, static_cast<int>(kQuitPrompt.size()), yellow, blue);
    showRunningTotal(console, state);
    return false;
}

// Return: roll, pass, or pick up all five and roll. True when the turn ends.
// With the house rule, a pass of a taken-over total before any roll only beeps.
bool carryOutOption(Console& console, GameState& state, TurnState& turn, GameObserver& observer) {
    if (state.selectedOption == 2 && !passAllowed(state.houseRules, turn.rolledThisTurn, state.table.runningTotal)) {
        console.beep();
        console.explainRefusal(kPassRefused);
        return false;
    }
    if (state.selectedOption != 2) turn.rolledThisTurn = true;
    RollKind kind = RollKind::scoring;
    if (state.selectedOption == 1) kind = rollDice(console, state);
    if (state.selectedOption == 3) {
        state.table = takeUpAllFive(state.table);
        clearRunningTotal(console);
        clearAsideRow(console);
        clearRollRow(console);
        resetOptionArrow(console, state);
        kind = rollDice(console, state);
    }
    if (state.selectedOption != 2) observer.rolled(state, console, kind);
    if (kind == RollKind::kazoot) {  // the running total is lost
        blanksAt(console, kWinnerRow, kBustBlankColumn, kBustBlankWidth, yellow, blue);
        state.table = afterKazoot(state.table);
        clearAsideRow(console);
        clearRollRow(console);
        clearRunningTotal(console);
        return true;
    }
    if (state.selectedOption == 2) {  // pass: the next player takes the table as it lies
        resetOptionArrow(console, state);
        bankRunningTotal(state);
        observer.passed(state, state.table.runningTotal);
        return true;
    }
    return false;
}

// Where the die marker and the option arrow stand now.
FieldPointers pointersOf(const GameState& state) { return {state.table.selectedDie, state.selectedOption}; }

// Move the die marker to where a key put it.
void moveDieMarker(Console& console, GameState& state, const FieldPointers& to) {
    hideDieMarker(console, state.table);
    state.table.selectedDie = to.selectedDie;
    drawDieMarker(console, state.table);
}

// Move the option arrow to where a key put it.
void moveOptionArrow(Console& console, GameState& state, const FieldPointers& to) {
    hideOptionArrow(console, state);
    state.selectedOption = to.selectedOption;
    drawOptionArrow(console, state);
}

// Read and act on keys until the turn ends.
TurnEnd playTurn(Console& console, GameState& state, TurnState& turn, GameObserver& observer) {
    // The first key is taken without waiting, so that a player who reached the
    // target is announced as the turn comes back to them; then each key is
    // waited for.
    for (std::optional<HostKey> struck = console.readKey();; struck = console.waitForKey()) {
        const FieldKey key = judgeFieldKey(struck, pointersOf(state));
        switch (key.command) {
            case FieldCommand::none:
                if (struck) console.explainRefusal(kFieldKeysRefused);
                break;
            case FieldCommand::askQuit:
                if (confirmQuit(console, state)) return TurnEnd::quit;
                break;
            case FieldCommand::instructions: openHelpWindow(console, kInstructionsWindow); break;
            case FieldCommand::points: openHelpWindow(console, kPointsWindow); break;
            case FieldCommand::odds: openHelpWindow(console, kOddsWindow); break;
            case FieldCommand::carryOut:
                if (carryOutOption(console, state, turn, observer)) return TurnEnd::nextPlayer;
                break;
            case FieldCommand::moveMarker: moveDieMarker(console, state, key.pointers); break;
            case FieldCommand::moveArrow: moveOptionArrow(console, state, key.pointers); break;
            case FieldCommand::setAside:
                if (setAsideSelectedDie(console, state)) {
                    observer.setAside(state, console);
                } else {
                    console.explainRefusal(whySpaceRefused(state.table));
                }
                break;
        }
        if (state.playerTotals[state.currentPlayer] >= state.targetScore) {
            console.setCursor(kWinnerRow, kWinnerColumn);
            console.printText("We have a Winner!", Ending::stay);  // in the colours last set
            holdForPlayers(console, state);
            return TurnEnd::won;
        }
    }
}

// Hands the keys back to the keyboard however the game ends.
class KeyboardBack {
public:
    explicit KeyboardBack(Console& console) : console_(console) {}
    ~KeyboardBack() { console_.setKeySource(nullptr); }
    KeyboardBack(const KeyboardBack&) = delete;
    KeyboardBack& operator=(const KeyboardBack&) = delete;

private:
    Console& console_;
};

// Turn after turn until the game is quit or won; the first turn is drawn
// already when `drawn`. During a computer seat's turn the Console takes its
// keys from that seat.
GameEnd playTurns(Console& console, GameState& state, TurnState& turn, GameObserver& observer, bool drawn) {
    std::vector<std::unique_ptr<ComputerSeat>> computers;
    for (int seat = 0; seat < state.playerCount(); ++seat) {
        if (state.seatPlayer(seat) == SeatPlayer::hardComputer && !console.hasIdleWork()) {
            // A resumed game's hard player: the rest of its values in the waits of play.
            const bool houseRules = state.houseRules;
            console.setIdleWork([houseRules] { return prepareHardPolicy(houseRules); });
        }
        std::unique_ptr<Strategy> strategy = strategyFor(state.seatPlayer(seat), state.houseRules);
        computers.push_back(
            strategy ? std::make_unique<ComputerSeat>(state, turn, std::move(strategy),
                                                      state.instantComputer ? kInstantKeySeconds : kComputerKeySeconds,
                                                      personMayPressInComputersTurn)
                     : nullptr);
    }
    const KeyboardBack keyboardBack(console);
    for (;;) {
        if (!drawn) {
            startTurn(console, state, turn);
            turn.rolledThisTurn = false;
            observer.turnBegan(state, console);
        }
        drawn = false;
        ComputerSeat* computer = computers[static_cast<std::size_t>(state.currentPlayer)].get();
        if (computer) computer->beginTurn();
        console.setKeySource(computer);
        switch (playTurn(console, state, turn, observer)) {
            case TurnEnd::nextPlayer: passTurnOn(state); break;
            case TurnEnd::quit: observer.ended(state, GameEnd::abandoned); return GameEnd::abandoned;
            case TurnEnd::won: observer.ended(state, GameEnd::won); return GameEnd::won;
        }
    }
}

}  // namespace

// The play field, then turn after turn until the game is quit or won.
GameEnd playGame(Console& console, GameState& state, GameObserver& observer) {
    TurnState turn{};
    state.table.diceValues.fill(0);
    state.table.faceCounts.fill(0);
    loadImage(console, "main.dat");
    showRunningTotal(console, state);
    drawDieMarker(console, state.table);
    drawOptionArrow(console, state);
    state.currentPlayer = 0;  // the first turn goes to the first player
    observer.gameBegan(state);
    return playTurns(console, state, turn, observer, false);
}

// The screen as it stood, the pointer on the current player's row, and on.
GameEnd resumeGame(Console& console, GameState& state, const CellGrid& screen, bool rolledThisTurn,
                   GameObserver& observer) {
    for (int k = 0; k < kCellCount; ++k) console.setCellAt(k, screen[k]);
    TurnState turn{};
    turn.pointerIndex = static_cast<std::int16_t>(state.currentPlayer + 1);
    turn.rolledThisTurn = rolledThisTurn;
    return playTurns(console, state, turn, observer, true);
}

// A person at the table waits for; computers alone are given a moment.
void holdForPlayers(Console& console, const GameState& state) {
    console.setKeySource(nullptr);
    bool personSeated = false;
    for (int seat = 0; seat < state.playerCount(); ++seat) {
        if (state.seatPlayer(seat) == SeatPlayer::person) personSeated = true;
    }
    if (personSeated) {
        console.waitForKey();
    } else if (!state.instantComputer) {
        const float start = console.timeOfDay();
        console.waitForKeyUntil(start, start + static_cast<float>(kComputersOnlyHoldSeconds));
    }
}

// No die there, or a face that scores only three or more at a time.
std::string whySpaceRefused(const DiceTable& table) {
    const int face = table.diceValues[static_cast<std::size_t>(table.selectedDie)];
    if (face <= 0) return "No die under the marker to set aside";
    const std::string digit = std::to_string(face);
    return "A " + digit + " scores only as three or more " + digit + "s from one roll";
}

// Bank the running total for the current player.
void bankRunningTotal(GameState& state) { state.playerTotals[state.currentPlayer] += state.table.runningTotal; }

// The next seat, and after the last one the first again.
void passTurnOn(GameState& state) {
    state.currentPlayer = static_cast<std::int16_t>((state.currentPlayer + 1) % state.playerCount());
}

}  // namespace kazoot
