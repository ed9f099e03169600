#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kazoot {

constexpr int kMaxPlayers = 10;
constexpr int kDice = 5;  // the dice of the game, thrown five at a time when all are in play

// The table as it lies between two moves: the dice of the last roll, what
// has been set aside since the last full set of five, the scoring state the
// rules keep, and the running total. A player who passes hands it on as it is.
// Dice are numbered 1-5 in the order rolled and faces 1-6; entry 0 of the
// arrays indexed by them is never used.
struct DiceTable {
    std::array<std::int16_t, kDice + 1> diceValues{};          // [die] face of the last roll; 0 = no die there
    std::array<std::int16_t, 7> faceCounts{};                  // [face] dice of the last roll showing it
    std::int16_t selectedDie = 1;                              // 1-5, the die under the marker
    std::int16_t diceToRoll = kDice;                           // dice the next roll throws
    std::int16_t diceSetAside = 0;                             // 0-4; diceToRoll + diceSetAside = 5
    std::array<std::array<std::int16_t, 4>, 7> tripleSlots{};  // [face][slot 1-3] dice of a face set aside this roll
    std::array<std::int16_t, 7> pickedThisRoll{};              // [face] dice of it set aside since the last roll
    std::int16_t onesWalk = 0;                                 // rolls a 1 was set aside from since five were thrown
    std::int16_t fivesWalk = 0;                                // the same for 5s
    std::int32_t runningTotal = 0;                             // points of this turn not yet banked

    friend bool operator==(const DiceTable&, const DiceTable&) = default;
};

// Who plays a seat: a person at the keys, or the computer at one of its levels.
enum class SeatPlayer : std::uint8_t { person, easyComputer, hardComputer };

// Everything that lives longer than one screen: the players and their banked
// totals, the target, whose turn it is, the table and the option chosen. One
// is created at start-up and handed by reference to every routine of the
// game. Players are counted from 0 inside; the screen numbers them from 1.
struct GameState {
    DiceTable table;                         // the dice and the scoring state of the turn
    std::vector<std::string> playerNames;    // in seat order, up to 10 characters each
    std::vector<std::int32_t> playerTotals;  // banked scores, one beside each name
    std::vector<SeatPlayer> seatPlayers;     // who plays each seat, one beside each name (missing: a person)
    std::int16_t currentPlayer = 0;          // the seat whose turn it is, 0 to playerCount() - 1
    std::int16_t selectedOption = 1;         // 1 roll, 2 pass, 3 pick up all five and roll
    std::int32_t targetScore = 0;            // 1000-10000, the banked total that ends the game
    bool houseRules = false;                 // --house-rules: a taken-over total needs a roll before a pass
    bool instantComputer = false;            // --instant: computer players strike their keys without a pause

    // How many players the game has (0 before the first game).
    int playerCount() const { return static_cast<int>(playerNames.size()); }
    // Who plays seat `seat` (0-based).
    SeatPlayer seatPlayer(int seat) const {
        return seat >= 0 && seat < static_cast<int>(seatPlayers.size()) ? seatPlayers[static_cast<std::size_t>(seat)]
                                                                        : SeatPlayer::person;
    }

    friend bool operator==(const GameState&, const GameState&) = default;
};

// What the turn loop keeps for the length of one game besides the state.
struct TurnState {
    std::int16_t pointerIndex = 0;  // player-list row (1-based) carrying the turn pointer; 0 before the first turn
    bool rolledThisTurn = false;    // the current player has rolled (option 1 or 3) in this turn
};

}  // namespace kazoot
