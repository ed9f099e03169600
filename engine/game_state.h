#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/region.h"

namespace kazoot {

constexpr int kMaxPlayers = 10;

// Everything that lives longer than one screen. Created once at start-up with
// every number zero and every name empty, and handed by reference to every
// routine of the game. Arrays are indexed from 1 as the game counts; entry 0
// is never used.
struct GameState {
    std::int32_t runningTotal = 0;                             // points of this turn not yet banked
    std::int16_t markerOffset = 0;                             // die marker at row 12, column 35 + this
    std::array<std::int16_t, 6> diceValues{};                  // [1-5] faces of the last roll; 0 = no die
    std::array<std::int16_t, 7> faceCounts{};                  // [1-6] dice of the last roll showing each face
    std::int16_t selectedDie = 0;                              // 1-5, the die under the marker
    std::int16_t diceToRoll = 0;                               // dice the next roll throws
    std::int16_t diceSetAside = 0;                             // since the last full set of five
    std::array<std::array<std::int16_t, 4>, 7> tripleSlots{};  // [face 1-6][slot 1-3]
    std::int16_t asideOffset = 0;                              // last set-aside die at row 16, column 32 + this
    std::int16_t onesWalk = 0;                                 // walk counter for ones
    std::array<std::string, 101> playerNames{};                // [1-playerCount], up to 10 characters
    std::int16_t playerCount = 0;                              // 1-10; 0 before the first game
    std::array<std::int32_t, 101> playerTotals{};              // [1-playerCount] banked scores
    std::int16_t currentPlayer = 0;                            // whose turn it is
    std::int16_t optionOffset = 0;                             // option arrow at row 11 + this
    std::int16_t selectedOption = 0;                           // 1 roll, 2 pass, 3 pick up all five and roll
    std::int16_t bustFlag = 0;                                 // 1 after a roll that scored nothing
    SaveBuffer saveBuffer{};                                   // the cells under an open window
    std::int32_t targetScore = 0;                              // 1000-10000, the score that ends the game
};

// What the turn loop keeps for the length of one game.
struct TurnState {
    std::array<std::int16_t, 7> pickedThisRoll{};  // [1-6] dice of each face set aside since the last roll
    std::int16_t fivesWalk = 0;                    // walk counter for fives
    std::int16_t pointerIndex = 0;                 // player-list row carrying the turn pointer
    std::string lastKey;                           // last key string read by the turn loop
};

}  // namespace kazoot
