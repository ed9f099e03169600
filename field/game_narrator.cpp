/*
 * Turns the moves of a game into short English sentences and hands each one to the say_ callback.
 * The turn loop calls in after each move, so the sentences are built from the state as the move
 * left it. What the move has already erased comes from last_, a copy of the table renewed at each
 * turn start, roll and set-aside. A flag shared by turnBegan and ended keeps the winner from being
 * told twice. ObserverPair lets a second observer follow the same game.
 */
#include "field/game_narrator.h"

#include <cstddef>
#include <string>

namespace kazoot {

namespace {

// "Ann", or "player 3" for a seat with no name.
std::string nameOf(const GameState& state, int seat) {
    const std::string& name = state.playerNames[static_cast<std::size_t>(seat)];
    return name.empty() ? "player " + std::to_string(seat + 1) : name;
}

std::string currentName(const GameState& state) { return nameOf(state, state.currentPlayer); }

// The faces on the roll row, in order: "1 2 2 3 1".
std::string facesOf(const DiceTable& table) {
    std::string faces;
    for (int die = 1; die <= kDice; ++die) {
        const int face = table.diceValues[static_cast<std::size_t>(die)];
        // A position whose die is gone holds 0 and is skipped, so 1 0 2 0 5 reads "1 2 5".
        if (face <= 0) continue;
        if (!faces.empty()) faces += ' ';
        faces += std::to_string(face);
    }
    return faces;
}

std::string diceWord(int count) { return count == 1 ? "1 die" : std::to_string(count) + " dice"; }

// The winner as the winner screen ranks the players: the first seat with the highest total.
std::string winnerSentence(const GameState& state) {
    int best = 0;
    for (int seat = 1; seat < state.playerCount(); ++seat) {
        if (state.playerTotals[static_cast<std::size_t>(seat)] > state.playerTotals[static_cast<std::size_t>(best)])
            best = seat;
    }
    return "We have a winner: " + nameOf(state, best) + " with " +
           std::to_string(state.playerTotals[static_cast<std::size_t>(best)]) + ".";
}

}  // namespace

void GameNarrator::gameBegan(const GameState& state) {
    // An abandoned game leaves this flag as it was, so a new game has to clear it.
    winnerTold_ = false;
    std::string players;
    for (int seat = 0; seat < state.playerCount(); ++seat) {
        // The last name is joined by "and", the others by commas: three players give "Ann, Bob and
        // Cy", two give "Ann and Bob".
        if (seat > 0) players += seat + 1 == state.playerCount() ? " and " : ", ";
        players += nameOf(state, seat);
        if (state.seatPlayer(seat) != SeatPlayer::person) players += " (computer)";
    }
    say_("A game to " + std::to_string(state.targetScore) + " begins: " + players + ".");
}

void GameNarrator::turnBegan(const GameState& state, const Console&) {
    last_ = state.table;
    // The turn comes back to who reached the target: the game is won, as
    // the screen says now, before its key.
    if (state.playerTotals[static_cast<std::size_t>(state.currentPlayer)] >= state.targetScore) {
        // The winner need not be the current player. With a target of 5000, if seat 0 banks 5000
        // and seat 1 then 5300, the game ends as seat 0's turn comes round, yet seat 1 is named.
        say_(winnerSentence(state));
        winnerTold_ = true;
        return;
    }
    std::string text = currentName(state) + "'s turn, " +
                       std::to_string(state.playerTotals[static_cast<std::size_t>(state.currentPlayer)]) + " banked.";
    if (state.table.runningTotal > 0) {
        text += " The table holds a running total of " + std::to_string(state.table.runningTotal) + " with " +
                diceWord(state.table.diceToRoll) + " to roll";
        const std::string lying = facesOf(state.table);
        text += lying.empty() ? "." : "; on the roll row " + lying + ".";
    }
    say_(text);
}

void GameNarrator::rolled(const GameState& state, const Console&, RollKind kind) {
    last_ = state.table;
    std::string text = currentName(state) + " rolled " + facesOf(state.table) + ".";
    if (kind == RollKind::straight) {
        text += " A straight: running total " + std::to_string(state.table.runningTotal) + ".";
    } else if (kind == RollKind::kazoot) {
        text += " KAZOOT! No die scores";
        // The turn loop reports the roll before it clears the table, so the total about to be lost
        // can still be read here.
        text += state.table.runningTotal > 0
                    ? ", and the running total of " + std::to_string(state.table.runningTotal) + " is lost."
                    : ".";
    }
    say_(text);
}

void GameNarrator::setAside(const GameState& state, const Console&) {
    // Scoring has already zeroed this die in the state's table, so its face is read from the
    // earlier copy. The position comes from the live table, because marker moves are not reported.
    const int face = last_.diceValues[static_cast<std::size_t>(state.table.selectedDie)];
    last_ = state.table;
    std::string text =
        "Set aside a " + std::to_string(face) + ": running total " + std::to_string(state.table.runningTotal) + ".";
    // A die was just counted, so 0 here means that the fifth one started the count again.
    if (state.table.diceSetAside == 0) text += " All five are set aside: the next roll throws all five again.";
    say_(text);
}

void GameNarrator::passed(const GameState& state, std::int32_t banked) {
    // The total is banked before this call and the seat changes after it, so 350 passed on top of
    // 1200 reads "1550 in all".
    say_(currentName(state) + " passes and banks " + std::to_string(banked) + ": " +
         std::to_string(state.playerTotals[static_cast<std::size_t>(state.currentPlayer)]) + " in all.");
}

void GameNarrator::ended(const GameState& state, GameEnd end) {
    if (end == GameEnd::abandoned) {
        say_("The game was quit.");
        return;
    }
    // A resumed game enters its first turn without turnBegan, so a win found there is still
    // untold.
    if (!winnerTold_) say_(winnerSentence(state));
    winnerTold_ = false;
}

void ObserverPair::gameBegan(const GameState& state) {
    first_.gameBegan(state);
    second_.gameBegan(state);
}

void ObserverPair::turnBegan(const GameState& state, const Console& console) {
    first_.turnBegan(state, console);
    second_.turnBegan(state, console);
}

void ObserverPair::rolled(const GameState& state, const Console& console, RollKind kind) {
    first_.rolled(state, console, kind);
    second_.rolled(state, console, kind);
}

// Both observers get the table with the die already gone; one that needs its face must keep its
// own copy.
void ObserverPair::setAside(const GameState& state, const Console& console) {
    first_.setAside(state, console);
    second_.setAside(state, console);
}

void ObserverPair::passed(const GameState& state, std::int32_t banked) {
    first_.passed(state, banked);
    second_.passed(state, banked);
}

void ObserverPair::ended(const GameState& state, GameEnd end) {
    first_.ended(state, end);
    second_.ended(state, end);
}

}  // namespace kazoot
