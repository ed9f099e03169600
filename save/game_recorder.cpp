#include "save/game_recorder.h"

#include <algorithm>

#include "console/cp437.h"

namespace kazoot {

GameRecorder::GameRecorder(GameStore& store, std::function<std::string()> now) : store_(store), now_(std::move(now)) {}

// A fresh tally, one entry a seat.
void GameRecorder::gameBegan(const GameState& state) {
    tally_.seats.assign(static_cast<std::size_t>(state.playerCount()), SeatTally{});
    for (int p = 0; p < state.playerCount(); ++p) {
        tally_.seats[static_cast<std::size_t>(p)].computer = state.seatPlayer(p) != SeatPlayer::person;
    }
}

// A turn counts once the player rolls in it: a turn passed on at once, or
// the one the game ends in before a roll, did nothing of the player's.
void GameRecorder::turnBegan(const GameState& state, const Console& console) {
    rolledThisTurn_ = false;
    save(state, console);
}

// A KAZOOT is saved with the next turn, once the table is cleared.
void GameRecorder::rolled(const GameState& state, const Console& console, RollKind kind) {
    SeatTally& seat = current(state);
    ++seat.rolls;
    if (!rolledThisTurn_) ++seat.turns;
    rolledThisTurn_ = true;
    if (kind == RollKind::kazoot) {
        ++seat.kazoots;
        return;
    }
    save(state, console);
}

void GameRecorder::setAside(const GameState& state, const Console& console) { save(state, console); }

// The pass is saved with the next turn. Only a turn with a roll can be the
// best: a taken-over total passed on at once risked nothing of the player's.
void GameRecorder::passed(const GameState& state, std::int32_t banked) {
    if (!rolledThisTurn_) return;
    SeatTally& seat = current(state);
    seat.bestTurn = std::max(seat.bestTurn, banked);
}

void GameRecorder::ended(const GameState& state, GameEnd end) {
    // Only a win leaves a record; any other ending just drops the saved game.
    if (end == GameEnd::won) store_.record(encodeRecord(recordOf(state, tally_, now_())));
    store_.discard();
}

SeatTally& GameRecorder::current(const GameState& state) {
    // Resizing keeps the counts of the seats already there and makes the index below valid,
    // provided currentPlayer is under playerCount().
    if (tally_.seats.size() != static_cast<std::size_t>(state.playerCount())) {
        tally_.seats.resize(static_cast<std::size_t>(state.playerCount()));
    }
    return tally_.seats[static_cast<std::size_t>(state.currentPlayer)];
}

void GameRecorder::save(const GameState& state, const Console& console) {
    store_.save([&](SavedGame& game) {
        game.state = state;
        game.tally = tally_;
        game.randomState = console.randomState();
        game.rolledThisTurn = rolledThisTurn_;
        game.screen = console.cells();
    });
}

// The winner is the first seat with the highest total, as the winner screen ranks them.
GameRecord recordOf(const GameState& state, const GameTally& tally, const std::string& ended) {
    GameRecord record;
    record.ended = ended;
    record.target = state.targetScore;
    int best = 0;
    for (int p = 0; p < state.playerCount(); ++p) {
        // A seat beyond the tally's end gets a default entry instead of an out-of-range read.
        const SeatTally seat = p < static_cast<int>(tally.seats.size()) ? tally.seats[p] : SeatTally{};
        PlayerRecord player;
        for (char ch : state.playerNames[p]) player.name += cp437ToUtf8(static_cast<std::uint8_t>(ch));
        player.total = state.playerTotals[p];
        player.bestTurn = seat.bestTurn;
        player.turns = seat.turns;
        player.kazoots = seat.kazoots;
        player.computer = seat.computer;
        record.turns += seat.turns;
        record.rolls += seat.rolls;
        record.kazoots += seat.kazoots;
        // Strictly greater, so a tie stays with the earlier seat: totals 5000, 7000, 7000 leave
        // best at 1, recorded as winner 2.
        if (state.playerTotals[p] > state.playerTotals[best]) best = p;
        record.players.push_back(std::move(player));
    }
    record.winner = best + 1;
    return record;
}

}  // namespace kazoot
