#include "players/computer_seat.h"

#include <array>

#include "console/pc_keys.h"
#include "rules/rules_model.h"

#ifdef KAZOOT_HARD_VALUE_FILES
#include "players/hard_values.h"
#endif

namespace kazoot {

namespace {

constexpr std::array<std::string_view, kComputerNames> kEasyNames = {
    "Easy Ed", "Easy Eve", "Easy Al", "Easy Bea", "Easy Cy", "Easy Di", "Easy Flo", "Easy Gus", "Easy Ivy",
};
constexpr std::array<std::string_view, kComputerNames> kHardNames = {
    "Hard Hal", "Hard Ida", "Hard Max", "Hard Nell", "Hard Otto", "Hard Pia", "Hard Rex", "Hard Sue", "Hard Tom",
};

}  // namespace

GameView viewOfGame(const GameState& state, const TurnState& turn) {
    GameView view;
    view.totals = state.playerTotals;
    view.seat = state.currentPlayer;
    view.target = state.targetScore;
    view.table = state.table;
    view.rolledThisTurn = turn.rolledThisTurn;
    view.houseRules = state.houseRules;
    return view;
}

// Marker to the die, or arrow to the option, then the key that acts.
HostKey keyToward(const Move& move, const GameState& state) {
    if (move.kind == MoveKind::setAside) {
        if (state.table.selectedDie < move.die) return extendedKey(scan::right);
        if (state.table.selectedDie > move.die) return extendedKey(scan::left);
        return ordinaryKey(' ');
    }
    const int option = move.kind == MoveKind::roll ? 1 : move.kind == MoveKind::pass ? 2 : 3;
    if (state.selectedOption < option) return extendedKey(scan::down);
    if (state.selectedOption > option) return extendedKey(scan::up);
    return ordinaryKey(ascii::enter);
}

namespace {

// The page's memory is a fixed 16 MB: there the exact values for small
// targets (15 MB a rule set) are left out and the grid plays every game. The
// fuzzers' build leaves them out too: worked out under the fuzzer's
// instrumentation they take longer than a run may, and their play is tested
// apart.
#if defined(__EMSCRIPTEN__) || defined(KAZOOT_GRID_ONLY)
constexpr std::int32_t kExactTarget = 0;
#else
constexpr std::int32_t kExactTarget = HardPolicySettings{}.exactTarget;
#endif

std::filesystem::path& valuesFolder() {
    static std::filesystem::path folder;
    return folder;
}

// A rule set's values read from their file, when there is a good one.
void loadValues(HardPolicy& policy, bool houseRules) {
#ifdef KAZOOT_HARD_VALUE_FILES
    if (valuesFolder().empty()) return;
    std::string error;
    loadHardValues(policy, valuesFolder() / hardValuesFileName(houseRules), error);
#else
    (void)policy;
    (void)houseRules;
#endif
}

// The hard values of a rule set for the whole run: read from their file or
// worked out once, a few pairs at a time or all at once, and never changed
// after.
HardPolicy& policyOfRun(bool houseRules) {
    if (houseRules) {
        static HardPolicy house = [] {
            HardPolicy policy(hardSettingsOfRun(true), false);
            loadValues(policy, true);
            return policy;
        }();
        return house;
    }
    static HardPolicy standing = [] {
        HardPolicy policy(hardSettingsOfRun(false), false);
        loadValues(policy, false);
        return policy;
    }();
    return standing;
}

}  // namespace

HardPolicySettings hardSettingsOfRun(bool houseRules) {
    return HardPolicySettings{.houseRules = houseRules, .exactTarget = kExactTarget};
}

void setHardValuesFolder(const std::filesystem::path& folder) { valuesFolder() = folder; }

bool prepareHardPolicy(bool houseRules, int pairs) { return policyOfRun(houseRules).computeSome(pairs); }

bool prepareHardGrid(bool houseRules, int pairs) {
    HardPolicy& policy = policyOfRun(houseRules);
    return policy.gridReady() || (policy.computeSome(pairs), policy.gridReady());
}

std::shared_ptr<const HardPolicy> sharedHardPolicy(bool houseRules) {
    HardPolicy& policy = policyOfRun(houseRules);
    // The grid serves every target at once; the exact values for small ones
    // (ten times the work) go on in the idle time and take over when ready.
    policy.finishGrid();
    // The policy lives as long as the program; the pointer does not own it.
    return std::shared_ptr<const HardPolicy>(&policy, [](const HardPolicy*) {});
}

std::unique_ptr<Strategy> strategyFor(SeatPlayer player, bool houseRules) {
    switch (player) {
        case SeatPlayer::person: return nullptr;
        case SeatPlayer::easyComputer: return makeEasyStrategy();
        case SeatPlayer::hardComputer: return std::make_unique<HardStrategy>(sharedHardPolicy(houseRules));
    }
    return nullptr;
}

ComputerSeat::ComputerSeat(const GameState& state, const TurnState& turn, std::unique_ptr<Strategy> strategy,
                           double paceSeconds, PersonKeys personMayPress)
    : state_(state),
      turn_(turn),
      strategy_(std::move(strategy)),
      paceSeconds_(paceSeconds),
      personMayPress_(std::move(personMayPress)) {}

void ComputerSeat::beginTurn() {
    fresh_ = true;
    nextAt_ = 0;
}

// Nothing on the turn's first look (the play field announces a winner
// first); then a key each pace, toward the move chosen now.
std::optional<HostKey> ComputerSeat::strike(double nowSeconds) {
    if (fresh_) {
        fresh_ = false;
        nextAt_ = nowSeconds + paceSeconds_;
        return {};
    }
    if (nowSeconds < nextAt_) return {};
    nextAt_ = nowSeconds + paceSeconds_;
    return keyToward(strategy_->chooseMove(viewOfGame(state_, turn_)), state_);
}

std::string_view computerName(SeatPlayer player, int index) {
    const auto& names = player == SeatPlayer::hardComputer ? kHardNames : kEasyNames;
    return names[static_cast<std::size_t>(index) % names.size()];
}

}  // namespace kazoot
