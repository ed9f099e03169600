/*
 * Checks the text form of a saved game: decodeSavedGame must give back whole what encodeSavedGame
 * wrote, and must answer a text broken in a known way with the right problem and an empty game.
 * The tests all start from midGame. withLine breaks one line of its encoding, and resealed puts
 * the checksum right again, so that the refusal has to come from the field itself. The last test
 * carries a game at the limits on into the history's record format.
 */
#include "save/saved_game.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "save/crc32.h"
#include "save/game_recorder.h"
#include "save/history.h"
#include "save/limits.h"

namespace kazoot {
namespace {

// A game in the middle of a turn, every field away from its start.
SavedGame midGame() {
    SavedGame game;
    GameState& s = game.state;
    s.playerNames = {"Ann", "B\xDB \x01z", ""};  // a block, a smiley, an empty name
    s.playerTotals = {1200, 0, 350};
    s.seatPlayers = {SeatPlayer::person, SeatPlayer::hardComputer,
                     SeatPlayer::easyComputer};  // a resumed game keeps them
    s.currentPlayer = 2;
    s.selectedOption = 3;
    s.targetScore = 4000;
    s.houseRules = true;
    DiceTable& t = s.table;
    // Dice count from 1, so index 0 stays 0. Die 2 shows no face; the others show three 2s and one
    // 4, which is what faceCounts[2] = 3 and faceCounts[4] = 1 say below.
    t.diceValues = {0, 2, 0, 2, 4, 2};
    t.faceCounts = {0, 0, 3, 0, 1, 0, 0};
    t.selectedDie = 4;
    // To roll and set aside make five together, 3 + 2; the case with to-roll 4 makes six and is
    // refused.
    t.diceToRoll = 3;
    t.diceSetAside = 2;
    t.tripleSlots[2] = {0, 2, 0, 0};
    t.tripleSlots[6] = {0, 6, 6, 0};
    t.pickedThisRoll[2] = 1;
    t.onesWalk = 2;
    t.fivesWalk = 1;
    t.runningTotal = 750;
    // One entry a seat: turns, rolls, KAZOOTs, best turn and a flag. On a player line they stand
    // between the total and the name in hex, for seat 0 as 4 9 1 600 0.
    game.tally.seats = {{4, 9, 1, 600, false}, {3, 5, 2, 0, true}, {4, 7, 0, 350, true}};
    game.randomState = 0xABCDEF;
    game.rolledThisTurn = true;
    // 37 is odd, so any 256 cells in a row run through all 256 low bytes; cell 7 gets 0x1E00 + 259
    // = 0x1F03.
    for (int k = 0; k < kCellCount; ++k) game.screen[k] = static_cast<Cell>(k * 37 + 0x1E00);
    return game;
}

// The text with its checksum line made right again, as a hand edit that knew the format would.
std::string resealed(std::string text) {
    // The sum covers everything up to and including the line end before "check", hence the + 1.
    // The text must hold a check line.
    const std::size_t check = text.rfind("\ncheck ");
    text.resize(check + 1);
    char line[32];
    std::snprintf(line, sizeof line, "check %08x\n", crc32(text));
    return text + line;
}

// The text with the first line starting with `key` replaced by `line`.
std::string withLine(const std::string& text, const std::string& key, const std::string& line) {
    // The space after the key keeps "player" from matching "players". The key must be in the text,
    // below its first line: a failed find gives npos, npos + 1 is 0, and the first line would be
    // replaced instead. The old line end is kept, so `line` comes without one.
    const std::size_t at = text.find("\n" + key + " ") + 1;
    return text.substr(0, at) + line + text.substr(text.find('\n', at));
}

TEST(SavedGameFormat, ReadsBackEveryFieldItWrote) {
    const SavedGame game = midGame();
    const std::string text = encodeSavedGame(game);
    const SavedGameRead read = decodeSavedGame(text);
    ASSERT_EQ(read.problem, SavedGameProblem::none) << read.detail;
    EXPECT_TRUE(read.game == game);
    // rfind from position 0 can match only at the very start, so this is a starts-with test.
    EXPECT_EQ(text.rfind("kazoot saved game\nversion 1\n", 0), 0u) << "the kind and the version come first";
    EXPECT_LT(text.size(), kSavedGameMaxBytes);
}

TEST(SavedGameFormat, EveryBrokenFileIsToldApartAndNothingOfItIsUsed) {
    const std::string good = encodeSavedGame(midGame());
    struct Case {
        const char* name;
        std::string bytes;
        SavedGameProblem problem;
    };
    // The garbage is given its length, 10, because its zero bytes would otherwise end the string
    // early. Cutting at 18 leaves just the first line with its line end: enough to know the kind,
    // so the file is damaged and not foreign.
    const Case cases[] = {
        {"empty", "", SavedGameProblem::foreign},
        {"another program's file", "[settings]\nvolume=3\n", SavedGameProblem::foreign},
        {"garbage",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0",
                     10),
         SavedGameProblem::foreign},
        {"a later version", withLine(good, "version", "version 2"), SavedGameProblem::laterVersion},
        {"a later version, whatever follows", "kazoot saved game\nversion 7\nsomething new\n",
         SavedGameProblem::laterVersion},
        {"cut after the kind", good.substr(0, 18), SavedGameProblem::damaged},
        {"cut in the middle", good.substr(0, good.size() / 2), SavedGameProblem::damaged},
        {"cut in the checksum", good.substr(0, good.size() - 3), SavedGameProblem::damaged},
        {"one digit changed", withLine(good, "running", "running 751"), SavedGameProblem::damaged},
        {"the checksum changed", withLine(good, "check", "check 00000000"), SavedGameProblem::damaged},
        {"far too large", good + std::string(kSavedGameMaxBytes, 'x'), SavedGameProblem::damaged},
        // Hand edits with the checksum made right: every field is still checked.
        {"a seat past the players", resealed(withLine(good, "seat", "seat 3")), SavedGameProblem::damaged},
        {"a face of 7", resealed(withLine(good, "dice", "dice 0 7 0 2 4 2")), SavedGameProblem::damaged},
        {"six dice counted", resealed(withLine(good, "counts", "counts 0 1 3 0 1 1 0")), SavedGameProblem::damaged},
        {"dice to roll and aside not five", resealed(withLine(good, "to-roll", "to-roll 4")),
         SavedGameProblem::damaged},
        {"a target between thousands", resealed(withLine(good, "target", "target 4500")), SavedGameProblem::damaged},
        {"a triple slot of another face",
         resealed(withLine(good, "slots", "slots 0 0 0 0 0 0 0 0 0 0 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 6 6 0")),
         SavedGameProblem::damaged},
        {"a name with a line end", resealed(withLine(good, "player", "player 1200 4 9 1 600 0 410a")),
         SavedGameProblem::damaged},
        {"a name of eleven", resealed(withLine(good, "player", "player 1200 4 9 1 600 0 4141414141414141414141")),
         SavedGameProblem::damaged},
        {"a negative total", resealed(withLine(good, "player", "player -5 4 9 1 600 0 416e6e")),
         SavedGameProblem::damaged},
        {"a number too large", resealed(withLine(good, "running", "running 99999999999999999999")),
         SavedGameProblem::damaged},
        {"a player missing", resealed(withLine(good, "players", "players 4")), SavedGameProblem::damaged},
        // What the history could not read back once the game is played to its end.
        {"99 KAZOOTs in one turn", resealed(withLine(good, "player", "player 1200 1 99 99 600 0 416e6e")),
         SavedGameProblem::damaged},
        {"a total of a thousand million", resealed(withLine(good, "player", "player 1000000000 4 9 1 600 0 416e6e")),
         SavedGameProblem::damaged},
        {"a running total of a thousand million", resealed(withLine(good, "running", "running 1000000000")),
         SavedGameProblem::damaged},
        {"a short screen", resealed(withLine(good, "screen", "screen 0000")), SavedGameProblem::damaged},
        {"lines swapped",
         [&] {
             // Both lines are good and the sum is made right, so only their order is left to
             // refuse. 16 is the length of the two lines with their line ends, 7 + 9.
             std::string swapped = good;
             swapped.replace(swapped.find("seat 2\noption 3\n"), 16, "option 3\nseat 2\n");
             return resealed(swapped);
         }(),
         SavedGameProblem::damaged},
    };
    for (const Case& c : cases) {
        const SavedGameRead read = decodeSavedGame(c.bytes);
        EXPECT_EQ(read.problem, c.problem) << c.name << ": " << read.detail;
        EXPECT_FALSE(read.detail.empty()) << c.name;
        // Fields read before the bad line would show here, since midGame's differ from those of a
        // fresh SavedGame.
        EXPECT_TRUE(read.game == SavedGame{}) << c.name << ": nothing of a broken file is kept";
    }
}

// The largest game the reader takes, played on and won, is a record the
// history reads back: both readers keep one set of limits.
TEST(SavedGameFormat, TheLargestGameItReadsEndsInARecordTheHistoryReads) {
    SavedGame game = midGame();
    GameState& s = game.state;
    s.playerNames.assign(kMaxPlayers, "ABCDEFGHIJ");
    s.playerTotals.assign(kMaxPlayers, static_cast<std::int32_t>(kMostSavedCount));
    s.seatPlayers.assign(kMaxPlayers, SeatPlayer::person);
    s.currentPlayer = 0;
    s.table.runningTotal = static_cast<std::int32_t>(kMostSavedCount);
    const auto most = static_cast<std::int32_t>(kMostSavedCount);
    game.tally.seats.assign(kMaxPlayers, SeatTally{most, most, most, most, false});
    const SavedGameRead read = decodeSavedGame(encodeSavedGame(game));
    ASSERT_EQ(read.problem, SavedGameProblem::none) << read.detail;

    // Played on far past any game: every seat banks as much again in as many more turns.
    GameState end = read.game.state;
    GameTally tally = read.game.tally;
    for (int p = 0; p < end.playerCount(); ++p) {
        // Each seat ends with most + 2 * most = 3 * most points, so its best turn of 2 * most
        // stays below its total. 2 * most is worked out in 32 bits, so kMostSavedCount must not
        // pass 1,073,741,823.
        end.playerTotals[p] += 2 * most;
        SeatTally& seat = tally.seats[static_cast<std::size_t>(p)];
        seat.turns += most;
        seat.rolls += most;
        seat.kazoots += most;
        seat.bestTurn = 2 * most;
    }
    const std::string line = encodeRecord(recordOf(end, tally, "2026-12-18T21:05:33+01:00"));
    GameRecord record;
    EXPECT_EQ(decodeRecord(line, record), RecordRead::good) << line;
}

}  // namespace
}  // namespace kazoot
