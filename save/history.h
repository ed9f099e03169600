#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kazoot {

// The version of a history record that this program writes; records of a
// later version are left alone when read.
constexpr int kHistoryVersion = 1;

// A history line may be no longer than this; a longer one is no record of ours.
constexpr std::size_t kHistoryMaxLineBytes = 16 * 1024;

// One seat of a finished game.
struct PlayerRecord {
    std::string name;           // as UTF-8
    std::int32_t total = 0;     // the banked total at the end
    std::int32_t bestTurn = 0;  // the most banked by one pass
    std::int32_t turns = 0;
    std::int32_t kazoots = 0;
    bool computer = false;  // the computer played this seat

    friend bool operator==(const PlayerRecord&, const PlayerRecord&) = default;
};

// One finished game: when it ended, the target, the seats in order, the
// winner and the counts.
struct GameRecord {
    std::string ended;  // local date and time, "2026-12-18T21:05:33+01:00"
    std::int32_t target = 0;
    std::int32_t turns = 0;
    std::int32_t rolls = 0;
    std::int32_t kazoots = 0;
    int winner = 1;  // the winner's seat, counted from 1
    std::vector<PlayerRecord> players;

    friend bool operator==(const GameRecord&, const GameRecord&) = default;
};

// A record as one line of JSON (no line end): a JSON Lines history that any
// tool reads, one game a line, so a damaged line costs one game only.
std::string encodeRecord(const GameRecord& record);

// What reading one line gave.
enum class RecordRead {
    good,
    laterVersion,  // one of ours from a later version: kept, not counted
    damaged,       // not a record this program can read
};

// Read one line of the history into `record`, whose room is reused; it holds
// the line's game only when the line is good. Fields it does not know are
// passed over; every field it knows is checked for its type and range.
RecordRead decodeRecord(std::string_view line, GameRecord& record);

// The history's lines one at a time from a reader of its bytes: `read`
// fills a buffer and returns how many bytes it gave (0 at the end). A line
// longer than kHistoryMaxLineBytes is reported as damaged and passed over
// without being held whole. Counts what could not be read.
struct HistoryScan {
    long good = 0;
    long laterVersion = 0;
    long damaged = 0;
};
HistoryScan scanHistory(const std::function<std::size_t(char*, std::size_t)>& read,
                        const std::function<void(const GameRecord&)>& onRecord);

// Each player name's record over the games read.
struct PlayerStats {
    std::string name;
    long games = 0;
    long wins = 0;
    std::int64_t totalPoints = 0;  // the final totals added up
    std::int32_t bestTurn = 0;
    std::int64_t turns = 0;
    std::int64_t kazoots = 0;
};

// Adds up the games player name by player name.
class StatsCollector {
public:
    void add(const GameRecord& record);
    // Most wins first, then most games, then by name.
    std::vector<PlayerStats> players() const;

private:
    std::vector<PlayerStats> players_;
    std::map<std::string, std::size_t> index_;  // a name's place in players_ (a map: the page has one already)
};

// The last games as a table, oldest first, one line each under a heading.
std::string historyTable(const std::vector<GameRecord>& games);

// The players' records as a table under a heading.
std::string statsTable(const std::vector<PlayerStats>& players);

// How many of the last games the history's table shows.
constexpr std::size_t kHistoryGamesShown = 20;

// Both tables of a history, as kazoot --history and kazoot --stats print
// them, from a reader of its bytes as scanHistory takes it: the last
// kHistoryGamesShown games and every player's record. Both are empty when no
// game could be read.
struct HistoryTables {
    std::string games;
    std::string players;
};
HistoryTables historyTables(const std::function<std::size_t(char*, std::size_t)>& read);

}  // namespace kazoot
