#pragma once

// Watching a whole session from the host's side: after every key the game
// takes, the promises the game state makes are checked, and the stack depth
// at the main menu's key poll is compared with its first visit. Shared by the
// key-stream fuzzer and the soak test; header-only so both builds take it
// without a library of its own.

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/image_loader.h"
#include "hosts/scripted/scripted_host.h"
#include "rules/game_state.h"

namespace kazoot::watch {

// The stack may grow this far below its shallowest key poll: more than any
// screen nests (menu, entry, game, window, viewer), far less than a loop
// that calls itself again on every pass would reach in a long session.
constexpr std::uintptr_t kStackAllowanceBytes = 256 * 1024;

// Row 11 from column 32 holds the winner screen's last prompt.
constexpr int kWinnerPromptRow = 11;
constexpr int kWinnerPromptColumn = 32;
constexpr std::string_view kWinnerPrompt = "Press key for Menu";

// The text of `length` cells from (row, column) on.
inline std::string textAt(const Console& console, int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length && c <= kColumns; ++c) {
        text += static_cast<char>(console.cell(row, c) & 0xFF);
    }
    return text;
}

// Whether the winner screen is waiting for its last key.
inline bool showsWinnerPrompt(const Console& console) {
    return textAt(console, kWinnerPromptRow, kWinnerPromptColumn, static_cast<int>(kWinnerPrompt.size())) ==
           kWinnerPrompt;
}

// The grid as the main menu shows it: its picture loaded over a cleared screen.
inline CellGrid menuPicture(const std::filesystem::path& imageFolder) {
    ScriptedHost host;
    Console console(host);
    console.setImageFolder(imageFolder);
    console.clearScreen();
    loadImage(console, "menu.dat");
    return console.cells();
}

// Checks one session's game state key by key. Holds the state by reference;
// each call of `check` returns the first broken promise in words, or "".
class GameWatch {
public:
    GameWatch(const GameState& state, CellGrid menu) : state_(state), menu_(menu) {}

    // Call from the host's pollKey with the frame address of that call.
    std::string check(const Console& console, std::uintptr_t frame) {
        if (std::string broken = checkState(console); !broken.empty()) return broken;
        return checkDepth(console, frame);
    }

    // How many times the main menu polled for keys so far.
    long menuPolls() const { return menuPolls_; }

private:
    // The relations of the selection fields, the ranges, and the totals.
    std::string checkState(const Console& console) {
        const GameState& s = state_;
        const DiceTable& t = s.table;
        // The winner screen sets five dice to roll and leaves the set-aside
        // count to the menu, which resets both before the next game: the
        // sum is checked everywhere but at that screen's last prompt.
        if (t.diceToRoll + t.diceSetAside != 5 && !showsWinnerPrompt(console)) {
            return "diceToRoll " + std::to_string(t.diceToRoll) + " + diceSetAside " + std::to_string(t.diceSetAside) +
                   " is not 5";
        }
        if (t.diceSetAside < 0 || t.diceSetAside > 4) {
            return "diceSetAside " + std::to_string(t.diceSetAside) + " outside 0-4";
        }
        if (t.selectedDie < 1 || t.selectedDie > 5)
            return "selectedDie " + std::to_string(t.selectedDie) + " outside 1-5";
        if (s.selectedOption < 1 || s.selectedOption > 3) {
            return "selectedOption " + std::to_string(s.selectedOption) + " outside 1-3";
        }
        if (t.runningTotal < 0) return "running total " + std::to_string(t.runningTotal) + " below 0";
        if (s.playerCount() > kMaxPlayers || s.playerTotals.size() != s.playerNames.size()) {
            return std::to_string(s.playerCount()) + " names and " + std::to_string(s.playerTotals.size()) +
                   " totals, at most 10 of each";
        }
        // Between games the last game's player stays until the next game
        // gives its first turn, so only the range is checked.
        if (s.currentPlayer < 0 || (s.playerCount() > 0 && s.currentPlayer >= s.playerCount())) {
            return "currentPlayer " + std::to_string(s.currentPlayer) + " is no seat of " +
                   std::to_string(s.playerCount());
        }
        return checkTotals();
    }

    // Banked totals only grow within a game; between games player entry
    // clears them, and the winner screen only ranks them.
    std::string checkTotals() {
        const int count = state_.playerCount();
        std::array<std::int32_t, kMaxPlayers + 1> now{};
        bool grew = true;
        bool allZero = true;
        for (int p = 1; p <= count; ++p) {
            now[p] = state_.playerTotals[p - 1];
            if (now[p] < 0) return "player " + std::to_string(p) + "'s total " + std::to_string(now[p]) + " below 0";
            if (now[p] < totals_[p]) grew = false;
            if (now[p] != 0) allZero = false;
        }
        if (!grew && !allZero && !isRankingOf(now, count)) {
            return "a banked total went down without a new game or a ranking";
        }
        totals_ = now;
        return {};
    }

    // Whether `now` holds the previous totals sorted highest first.
    bool isRankingOf(const std::array<std::int32_t, kMaxPlayers + 1>& now, int count) const {
        std::array<std::int32_t, kMaxPlayers + 1> before = totals_;
        std::sort(before.begin() + 1, before.begin() + 1 + count, std::greater<>());
        return std::equal(before.begin() + 1, before.begin() + 1 + count, now.begin() + 1);
    }

    // The menu polls from the same depth on every visit, and nothing polls
    // from much deeper than the shallowest poll seen.
    std::string checkDepth(const Console& console, std::uintptr_t frame) {
        shallowest_ = std::max(shallowest_, frame);
        if (shallowest_ - frame > kStackAllowanceBytes) {
            return "a key poll " + std::to_string(shallowest_ - frame) + " bytes deeper than the shallowest";
        }
        if (console.cells()[0] != menu_[0] || console.cells() != menu_) return {};
        ++menuPolls_;
        if (!menuFrame_) menuFrame_ = frame;
        if (*menuFrame_ != frame) {
            return "the main menu polled at a different stack depth (" + std::to_string(*menuFrame_) + " then " +
                   std::to_string(frame) + "): the menu nests";
        }
        return {};
    }

    const GameState& state_;
    CellGrid menu_;
    std::array<std::int32_t, kMaxPlayers + 1> totals_{};
    std::uintptr_t shallowest_ = 0;
    std::optional<std::uintptr_t> menuFrame_;
    long menuPolls_ = 0;
};

}  // namespace kazoot::watch
