/*
 * Checks the game history from single lines up to the printed tables. Records are encoded to one
 * line each and decoded again, damaged lines are mixed with good ones, and a scan reads the joined
 * bytes through a callback that fills a buffer and returns how much it wrote. The last tests
 * compare the tables made from such games with exact text. The helper game builds the records and
 * scanInPieces controls how the bytes are split.
 */
#include "save/history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kazoot {
namespace {

// A finished game of the given seats (name, total, best turn, turns, KAZOOTs), won by seat `winner`.
GameRecord game(std::vector<PlayerRecord> players, int winner, std::int32_t target = 2000) {
    // The winner is a seat number counted from 1, not an index: 2 means the second player. The
    // last field of a player record marks a computer player.
    GameRecord record;
    record.ended = "2026-12-18T21:05:33+01:00";
    record.target = target;
    record.winner = winner;
    for (const PlayerRecord& p : players) {
        record.turns += p.turns;
        record.kazoots += p.kazoots;
    }
    // An invented figure that only has to differ from the turns, so that a mix-up of the two would
    // show.
    record.rolls = record.turns * 2;
    // Moved only after the loop above has read the players for the sums.
    record.players = std::move(players);
    return record;
}

// The bytes handed over in pieces of `piece` bytes, as a file read in blocks would.
HistoryScan scanInPieces(const std::string& bytes, std::size_t piece, std::vector<GameRecord>& records) {
    std::size_t at = 0;
    return scanHistory(
        [&](char* buffer, std::size_t size) {
            // Once everything is handed over, bytes.size() - at is 0, so the callback returns 0
            // and the scan sees the end. The buffer size stays a limit too, whatever piece asks
            // for.
            const std::size_t n = std::min({size, piece, bytes.size() - at});
            std::copy_n(bytes.data() + at, n, buffer);
            at += n;
            return n;
        },
        [&](const GameRecord& record) { records.push_back(record); });
}

TEST(HistoryRecord, ReadsBackWhatItWroteWhateverTheNames) {
    // The names hold what JSON must escape, a quote and a backslash, and characters of several
    // bytes. The second is exactly ten characters long, the most a name may have.
    const GameRecord written = game({{"Ann \"A\"", 2100, 900, 5, 1, false},
                                     {"back\\slash", 1500, 1500, 5, 0, true},
                                     {"\xE2\x98\xBA\xE2\x96\x88", 0, 0, 4, 4, false}},  // a smiley and a block
                                    1);
    const std::string line = encodeRecord(written);
    // The scan splits at line ends, so a raw one inside a record would break it into two damaged
    // lines.
    EXPECT_EQ(line.find('\n'), std::string::npos) << "one line a game";
    GameRecord read;
    ASSERT_EQ(decodeRecord(line, read), RecordRead::good) << line;
    EXPECT_TRUE(read == written) << line;
}

TEST(HistoryRecord, DamagedLinesCostThemselvesOnly) {
    const std::string good = encodeRecord(game({{"Ann", 2000, 800, 3, 0, false}}, 1));
    struct Case {
        const char* name;
        std::string line;
        RecordRead read;
    };
    const Case cases[] = {
        {"cut short", good.substr(0, good.size() / 2), RecordRead::damaged},
        {"garbage", "\x01\x02garbage\xff", RecordRead::damaged},
        {"not an object", "[1,2,3]", RecordRead::damaged},
        {"a total as text", R"({"v":1,"ended":"x","target":2000,"winner":1,"players":[{"name":"A","total":"2000"}]})",
         RecordRead::damaged},
        {"a fraction", R"({"v":1,"ended":"x","target":2000.5,"winner":1,"players":[{"name":"A","total":1}]})",
         RecordRead::damaged},
        {"no players", R"({"v":1,"ended":"x","target":2000,"winner":1,"players":[]})", RecordRead::damaged},
        {"the winner past the seats",
         R"({"v":1,"ended":"x","target":2000,"winner":2,"players":[{"name":"A","total":1}]})", RecordRead::damaged},
        {"no version", R"({"ended":"x","target":2000,"winner":1,"players":[{"name":"A","total":1}]})",
         RecordRead::damaged},
        {"something after the object", good + "x", RecordRead::damaged},
        {"nested too deep", R"({"v":1,"x":)" + std::string(100, '[') + std::string(100, ']') + "}",
         RecordRead::damaged},
        // Names as player entry takes them, so that printing one only shows it.
        {"a name that sets the title and clears the screen",
         R"({"v":1,"ended":"x","target":2000,"winner":1,"players":[{"name":"\u001b]0;PWNED\u0007\u001b[2J","total":1}]})",
         RecordRead::damaged},
        {"a name across lines",
         R"({"v":1,"ended":"x","target":2000,"winner":1,"players":[{"name":"a\nb\r","total":1}]})",
         RecordRead::damaged},
        {"a name with a C1 code",
         R"({"v":1,"ended":"x","target":2000,"winner":1,"players":[{"name":"a\u009b2J","total":1}]})",
         RecordRead::damaged},
        {"a name of eleven",
         R"({"v":1,"ended":"x","target":2000,"winner":1,"players":[{"name":"ABCDEFGHIJK","total":1}]})",
         RecordRead::damaged},
        {"a name of glyphs the game cannot show",
         R"({"v":1,"ended":"x","target":2000,"winner":1,"players":[{"name":"\u4e2d","total":1}]})",
         RecordRead::damaged},
        {"a date that clears the screen",
         R"({"v":1,"ended":"\u009b2J","target":2000,"winner":1,"players":[{"name":"A","total":1}]})",
         RecordRead::damaged},
        {"ten glyphs of the game's own",
         R"({"v":1,"ended":"x","target":2000,"winner":1,"players":[{"name":"\u263a\u2588Zo\u00eb ABCD","total":1}]})",
         RecordRead::good},
        {"a later version", R"({"v":2,"whatever":"new"})", RecordRead::laterVersion},
        {"a later version that changed a field", R"({"v":3,"target":"high"})", RecordRead::laterVersion},
        {"an unknown field is passed over",
         R"({"v":1,"ended":"x","target":2000,"winner":1,"mood":{"a":[1,2.5,null]},"players":[{"name":"A","total":1,"hat":true}]})",
         RecordRead::good},
    };
    for (const Case& c : cases) {
        GameRecord record;
        EXPECT_EQ(decodeRecord(c.line, record), c.read) << c.name << ": " << c.line;
    }

    // In a file: the good lines around the bad ones all count, in any block size.
    const std::string file = good + "\n" + cases[0].line + "\n" + good + "\n" + std::string(20000, 'x') + "\n" +
                             R"({"v":2})" + "\n\n" + good;  // the last line without its line end
    // Blocks of 1 and 7 bytes split lines at awkward points, and the line of 20000 x spans several
    // blocks of 4096. The result must not depend on where a block ends.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, file.size()}) {
        std::vector<GameRecord> records;
        const HistoryScan scan = scanInPieces(file, piece, records);
        EXPECT_EQ(scan.good, 3) << piece;
        // The cut line and the long one. The empty line before the last game counts as nothing,
        // neither good nor damaged.
        EXPECT_EQ(scan.damaged, 2) << piece;
        EXPECT_EQ(scan.laterVersion, 1) << piece;
        EXPECT_EQ(records.size(), 3u) << piece;
    }
}

// The page's tables and --history/--stats come from one function: the last
// games only in the first, every game in the second, a damaged line passed
// over, and nothing at all for a history without a game.
TEST(HistoryTables, BothTablesComeFromOneScanOfTheLastGamesAndEveryGame) {
    std::string history;
    // Five games more than the table shows, so games 1 to 5 drop out and 6 is the oldest left. The
    // searches for P25 need kHistoryGamesShown to be at least 20.
    for (int k = 1; k <= static_cast<int>(kHistoryGamesShown) + 5; ++k) {
        // A name of its own for each game gives each one its own row in the player table, and the
        // total 1000 + k ties a name to its game.
        history += encodeRecord(game({{"P" + std::to_string(k), 1000 + k, 100, 4, 1, false}}, 1)) + "\n";
        if (k == 3) history += "not a game\n";
    }
    const auto tablesOf = [](const std::string& bytes) {
        // A fresh position for each call, so that every history is read from its start.
        std::size_t at = 0;
        return historyTables([&](char* buffer, std::size_t size) {
            const std::size_t n = std::min(size, bytes.size() - at);
            std::copy_n(bytes.data() + at, n, buffer);
            at += n;
            return n;
        });
    };
    const HistoryTables tables = tablesOf(history);
    // The space after the name matters in these searches: without it, P1 would also be found in
    // P10 to P19.
    EXPECT_EQ(tables.games.find("P5 "), std::string::npos) << "the sixth-last game is past the table";
    EXPECT_NE(tables.games.find("P6 1006"), std::string::npos) << tables.games;
    EXPECT_NE(tables.games.find("P25 1025"), std::string::npos) << tables.games;
    EXPECT_NE(tables.players.find("P1 "), std::string::npos) << "every game counts for the players";
    EXPECT_NE(tables.players.find("P25 "), std::string::npos);
    const HistoryTables none = tablesOf("not a game\n");
    // Not even the heading lines are produced when no line holds a game.
    EXPECT_TRUE(none.games.empty() && none.players.empty());
}

// Players are matched by name, not seat: Ann sits first, then second, then alone. Her row works
// out as 6100 / 3 = 2033 on average, 4 KAZOOTs in 24 turns = 16.7% and a best turn of 1600, the
// highest of the three games. Bob has 3550 / 2 = 1775 and 5 in 18 = 27.8%.
TEST(HistoryTables, StatsAddUpEachNameOverGamesWithAKnownOutcome) {
    StatsCollector stats;
    stats.add(game({{"Ann", 2100, 900, 10, 2, false}, {"Bob", 1500, 1200, 10, 5, false}}, 1));
    stats.add(game({{"Bob", 2050, 700, 8, 0, false}, {"Ann", 1000, 400, 8, 2, false}, {"Cy", 0, 0, 7, 7, false}}, 1));
    stats.add(game({{"Ann", 3000, 1600, 6, 0, false}}, 1));
    EXPECT_EQ(statsTable(stats.players()),
              "Player      Games   Wins  Win rate  Average total  Best turn  KAZOOT rate\n"
              "Ann             3      2     66.7%           2033       1600        16.7%\n"
              "Bob             2      1     50.0%           1775       1200        27.8%\n"
              "Cy              1      0      0.0%              0          0       100.0%\n");
}

TEST(HistoryTables, TheHistoryTableShowsEachGameWithItsWinnerAndSeats) {
    GameRecord won = game({{"Ann", 1900, 900, 10, 2, false}, {"Bob", 2150, 1200, 10, 5, true}}, 2, 2000);
    // Replaces the 40 that game would give for 20 turns, so the Rolls column must come from the
    // record's own field.
    won.rolls = 31;
    // The end time is shown as written, with the seconds cut off rather than rounded and the
    // offset dropped: 21:05:33+01:00 becomes 21:05. Turns and KAZOOTs are the sums over both
    // seats, 20 and 7.
    EXPECT_EQ(historyTable({won}),
              "Ended             Target  Turns  Rolls  KAZOOTs  Winner      Players and final totals\n"
              "2026-12-18 21:05    2000     20     31        7  Bob         Ann 1900, Bob 2150 (computer)\n");
}

}  // namespace
}  // namespace kazoot
