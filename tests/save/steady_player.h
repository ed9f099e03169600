#pragma once

#include <optional>

#include "console/console.h"
#include "console/pc_keys.h"
#include "hosts/scripted/scripted_host.h"
#include "rules/game_state.h"
#include "support/screen.h"

namespace kazoot::test {

// A player at the keyboard whose every key follows from the screen and the
// state alone, so a game resumed from any move goes on as the game did.
class SteadyPlayer : public ScriptedHost {
public:
    void attach(const Console& console, const GameState& state) {
        console_ = &console;
        state_ = &state;
    }

    std::optional<HostKey> pollKey() override {
        const Console& c = *console_;
        if (test::screenText(c, 11, 32, 18) == "Press key for Menu") return plain(' ');
        if (test::screenText(c, 2, 33, 17) == "We have a Winner!") return plain('x');
        if ((c.cell(11, 12) & 0xFF) == 0xC9) return std::nullopt;  // the KAZOOT window: let its pause run
        const DiceTable& t = state_->table;
        for (int die = 1; die <= kDice; ++die) {
            const int face = t.diceValues[die];
            if (face != 1 && face != 5 && (face == 0 || t.faceCounts[face] < 3)) continue;
            if (t.selectedDie < die) return HostKey{true, scan::right};
            if (t.selectedDie > die) return HostKey{true, scan::left};
            return plain(' ');
        }
        // Pass on 300 a seat (so a table passed on is rolled on); with a small
        // total and few dice, start afresh; else roll.
        const int threshold = 300 * (state_->currentPlayer + 1);
        const int wanted =
            t.runningTotal >= threshold ? 2 : (t.runningTotal > 0 && t.runningTotal < 200 && t.diceToRoll <= 2 ? 3 : 1);
        if (state_->selectedOption < wanted) return HostKey{true, scan::down};
        if (state_->selectedOption > wanted) return HostKey{true, scan::up};
        return plain('\r');
    }

private:
    static HostKey plain(char ch) { return HostKey{false, static_cast<std::uint8_t>(ch)}; }
    const Console* console_ = nullptr;
    const GameState* state_ = nullptr;
};

}  // namespace kazoot::test
