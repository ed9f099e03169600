#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "console/key_source.h"
#include "players/hard_policy.h"
#include "players/strategy.h"
#include "rules/game_state.h"

namespace kazoot {

// The pause between a computer player's keys, so a person can follow its play.
inline constexpr double kComputerKeySeconds = 1.0 / 3.0;
// The pause at the instant pace (--instant): short, but never none, so that
// a timed pause on the screen still runs out while keys come.
inline constexpr double kInstantKeySeconds = 0.01;

// What the seat's player sees of the game: every total, the target, the
// table, whether this turn has rolled yet and the rules in force.
GameView viewOfGame(const GameState& state, const TurnState& turn);

// The next key a person presses on the play field toward `move`: the arrows
// to the die or the option first, then Space or Return.
HostKey keyToward(const Move& move, const GameState& state);

// The settings of the hard player's values for a rule set.
HardPolicySettings hardSettingsOfRun(bool houseRules);

// Where the files of those values, worked out when the game was built, are
// looked for (none: they are worked out as the game runs). Set before the
// first game; a file missing, damaged or for other settings is worked out too.
void setHardValuesFolder(const std::filesystem::path& folder);

// The hard player's values for a rule set, kept for the rest of the run (the
// same for every game and target): the grid's are worked out the first time
// they are asked for; the exact values for small targets are worked out by
// prepareHardPolicy and played by once they are all there.
std::shared_ptr<const HardPolicy> sharedHardPolicy(bool houseRules);

// Work out a few more of those values ahead of need (a few milliseconds'
// worth, in the Console's idle time); true once they are all there.
bool prepareHardPolicy(bool houseRules, int pairs = 2);

// The same for the grid's values alone, which serve every target (a server
// whose rooms' stand-in plays by them need not spend the exact values' time
// and memory); true once the grid is there.
bool prepareHardGrid(bool houseRules, int pairs = 2);

// The strategy of a computer seat (none for a person).
std::unique_ptr<Strategy> strategyFor(SeatPlayer player, bool houseRules);

// A computer seat at the keys: during its turn the Console reads its keys,
// one every `paceSeconds` (the first only after the turn has begun), each a
// step toward the move its strategy chooses for the game as it is then. Of a
// person's keys meanwhile, those `personMayPress` allows get through (none
// when it is empty).
class ComputerSeat : public KeySource {
public:
    using PersonKeys = std::function<bool(const HostKey&)>;
    ComputerSeat(const GameState& state, const TurnState& turn, std::unique_ptr<Strategy> strategy, double paceSeconds,
                 PersonKeys personMayPress = {});

    // The seat's turn begins: its first key comes a pace after the first look.
    void beginTurn();
    std::optional<HostKey> strike(double nowSeconds) override;
    double nextStrikeAt() const override { return nextAt_; }
    bool letsThrough(const HostKey& key) const override { return personMayPress_ && personMayPress_(key); }

private:
    const GameState& state_;
    const TurnState& turn_;
    std::unique_ptr<Strategy> strategy_;
    double paceSeconds_;
    PersonKeys personMayPress_;
    double nextAt_ = 0;
    bool fresh_ = true;  // no key yet in this turn
};

// The names a computer seat is given at player entry, by level, in order.
std::string_view computerName(SeatPlayer player, int index);
inline constexpr int kComputerNames = 9;

}  // namespace kazoot
