/*
 * Plays scripted games on the play field and checks the screen, the game state and what the host
 * recorded. A test fills a run with dice and keys, then plays until the game returns or the keys
 * run out, which leaves everything frozen at the point of waiting. For that reason most tests
 * expect the run not to finish and read the field as the next player would see it. Dice have to be
 * set before playing, and are used up in order across the turns of both players. Screen positions
 * are given as row and column counted from 1.
 */
#include <gtest/gtest.h>

#include <memory>

#include "console/pc_colors.h"
#include "console/pc_keys.h"
#include "field/game_narrator.h"
#include "field/play_game.h"
#include "field_support.h"
#include "flow/main_menu.h"
#include "flow/winner.h"
#include "support/recording_host.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using test::attr;
using test::attributeAt;
using test::screenText;
using test::stateThrowing;

const std::string kReturn = "\r";
const std::string kRight = "M";  // the plain capitals act as the arrows
const std::string kLeft = "K";
const std::string kUp = "H";
const std::string kDown = "P";
// The arrows as a script writes them: NUL and the scan code.
const std::string kRightArrow{'\0', static_cast<char>(scan::right)};
// The brace list keeps the leading NUL as a character of the string. Built from a plain C string,
// the key would end at that NUL and come out empty, and keys() could no longer tell it by its size
// of 2.
const std::string kLeftArrow{'\0', static_cast<char>(scan::left)};
const std::string kUpArrow{'\0', static_cast<char>(scan::up)};
const std::string kDownArrow{'\0', static_cast<char>(scan::down)};
// Four cells wide, so an arrow drawn from column 60 ends in column 63.
const std::string kArrow = "\xCD\xCD\xCD\x10";

// One game on the play field, played from a script of keys.
class GameRun {
public:
    // The console is built on the host, so host has to stay declared before console: members are
    // initialised in the order of their declaration, not in the order of this list.
    GameRun(const std::filesystem::path& pictures, const std::vector<std::string>& names, std::int32_t target)
        : console(host),
          state(test::gameOf(names, target)) {
        console.setImageFolder(pictures);
        host.setIdleLimit(5.0);  // past the KAZOOT window's second
    }

    // Keys as key strings: one character, or NUL and a scan code.
    void keys(const std::vector<std::string>& strings) {
        // A two-character string that starts with NUL is sent as an extended key with its second
        // character as scan code. Anything else is typed as it stands, so "M" and kRightArrow
        // reach the game by different ways although both move the marker right.
        for (const std::string& key : strings) {
            if (key.size() == 2 && key[0] == '\0') {
                host.pressExtended(static_cast<std::uint8_t>(key[1]));
            } else {
                host.type(key);
            }
        }
    }
    // The dice the game's rolls will throw, all rolls one after the other.
    void dice(const std::vector<std::string_view>& faces) { console.setRandomState(stateThrowing(faces)); }

    // Play until the game returns (true) or waits for keys the script never gives (false).
    bool play() {
        try {
            // The winner screen follows only a won game. After quitting, play() returns true
            // without showing it, so true alone does not mean that somebody won.
            if (playGame(console, state) == GameEnd::won) showWinner(console, state);
            return true;
        } catch (const ScriptExhausted&) {
            // The exception leaves the state and the console as they were when the game asked for
            // the next key. Tests read them afterwards, and may add keys and call play() again on
            // the same run.
            return false;
        }
    }

    // Row and column count from 1, as in the game's own screen positions, unlike indexes into a
    // recorded CellGrid, which count from 0.
    std::string text(int row, int column, int length) const { return screenText(console, row, column, length); }
    std::uint8_t attribute(int row, int column) const { return attributeAt(console, row, column); }

    // Declared before the console, which is constructed on it and so must also be destroyed first.
    test::RecordingHost host;
    Console console;
    GameState state;
};

class TurnLoop : public ::testing::Test {
protected:
    // Each call gives a fresh host, console and state, so runs compared within one test share
    // nothing but the picture folder. The default target of 5000 is out of reach of the short
    // scripts, so that no game ends by accident.
    std::unique_ptr<GameRun> game(const std::vector<std::string>& names = {"Ann", "Bob", "Cy"},
                                  std::int32_t target = 5000) {
        return std::make_unique<GameRun>(pictures.folder(), names, target);
    }

    // Rows of the option arrow (11, 13, 15) where it shows in light magenta.
    static std::vector<int> visibleArrows(const GameRun& g) {
        // Collects rows rather than stopping at the first, so a test that expects one row also
        // fails when an old arrow was left standing. Option n sits on row 11 + 2 * (n - 1).
        std::vector<int> rows;
        for (int row : {11, 13, 15}) {
            // Text and colour must both match: the characters alone do not prove that the arrow
            // shows, since the same characters in another colour are not counted.
            if (g.text(row, 60, 4) == kArrow && g.attribute(row, 60) == attr(lightMagenta, blue)) rows.push_back(row);
        }
        return rows;
    }

    // A fixture member, so the folder outlives the runs created in the test bodies that are given
    // its path.
    test::StandInPictures pictures;
};

// With no keys at all, play() stops at the first wait, so this is the field as it stands before
// anybody acts. The arrow's shadow lies one row below and one column left of it: arrow at row 11,
// column 60, shadow at row 12, column 59.
TEST_F(TurnLoop, DrawsTheFieldAndTheFirstTurn) {
    auto g = game();
    EXPECT_FALSE(g->play());
    EXPECT_EQ(g->text(21, 40, 3), " 0 ");
    EXPECT_EQ(g->attribute(21, 41), attr(yellow, lightGrey));
    EXPECT_EQ(g->text(12, 36, 1), "^");
    EXPECT_EQ(g->attribute(12, 36), attr(yellow, red));
    EXPECT_EQ(g->text(11, 60, 4), kArrow);
    EXPECT_EQ(g->attribute(11, 63), attr(lightMagenta, blue));
    EXPECT_EQ(g->text(12, 59, 4), kArrow);
    EXPECT_EQ(g->attribute(12, 59), attr(black, blue));
    EXPECT_EQ(g->text(5, 33, 25), "Ann it's your roll       ");
    EXPECT_EQ(g->attribute(5, 33), attr(yellow, lightGrey));
    EXPECT_EQ(g->text(11, 3, 1), "\x10");
    EXPECT_EQ(g->attribute(11, 3), attr(lightCyan, blue));
    const char* names[] = {"Ann", "Bob", "Cy "};
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(g->text(10 + p, 5, 3), names[p - 1]) << p;
        EXPECT_EQ(g->attribute(10 + p, 5), p == 1 ? attr(blinking(white), blue) : attr(cyan, blue)) << p;
        EXPECT_EQ(g->text(10 + p, 15, 6), "\xCD\xCD\x10 0 ") << p;
        EXPECT_EQ(g->attribute(10 + p, 19), attr(lightMagenta, blue)) << p;
    }
}

TEST_F(TurnLoop, PassingBeforeRollingBanksNothingAndHandsTheTurnOn) {
    auto g = game();
    // Down moves the arrow from option 1, rolling, to option 2, passing, and Return carries it
    // out. This pair is the pass used throughout the tests.
    g->keys({kDown, kReturn});
    EXPECT_FALSE(g->play());
    EXPECT_EQ(g->state.playerTotals[0], 0);
    EXPECT_EQ(g->state.currentPlayer, 1) << "the second seat";
    EXPECT_EQ(g->text(5, 33, 25), "Bob it's your roll       ");
    // Blue on blue hides the pointer whatever character is still in the cell, so the colour is
    // checked and not the text.
    EXPECT_EQ(g->attribute(11, 3), attr(blue, blue)) << "the pointer leaves Ann's row";
    EXPECT_EQ(g->attribute(12, 3), attr(lightCyan, blue));
    EXPECT_EQ(g->attribute(11, 5), attr(cyan, blue));
    EXPECT_EQ(g->attribute(12, 5), attr(blinking(white), blue));
    EXPECT_EQ(visibleArrows(*g), std::vector<int>{11}) << "the arrow goes back to rolling";
    EXPECT_EQ(g->state.selectedOption, 1);
}

// With three players the turn after n passes belongs to player n % 3 + 1: three passes lead back
// to player 1, four to player 2. Nothing is rolled, so nobody banks points and the target cannot
// end the game on the way round.
TEST_F(TurnLoop, TheTurnAndItsPointerGoRoundTheList) {
    struct Case {
        int passes;
        int player;  // whose turn it is then
    };
    const char* names[] = {"Ann", "Bob", "Cy"};
    for (const Case c : {Case{1, 2}, Case{2, 3}, Case{3, 1}, Case{4, 2}}) {
        SCOPED_TRACE(std::to_string(c.passes) + " passes");
        auto g = game();
        // Down is needed before every Return because the arrow goes back to rolling at each new
        // turn.
        for (int pass = 0; pass < c.passes; ++pass) g->keys({kDown, kReturn});
        EXPECT_FALSE(g->play());
        // The state counts seats from 0, while the cases and the screen rows count players from 1.
        EXPECT_EQ(g->state.currentPlayer + 1, c.player);
        const std::string line = std::string(names[c.player - 1]) + " it's your roll";
        EXPECT_EQ(g->text(5, 33, 25), line + std::string(25 - line.size(), ' '));
        // The names stand on rows 11 to 13. Rows 10 and 14 are checked as well, so that a pointer
        // drawn just outside the list when the turn wraps would be caught.
        for (int row = 10; row <= 14; ++row) {
            // Compares two truths: the pointer must show on the player's row and must not show on
            // the others.
            EXPECT_EQ(g->attribute(row, 3) == attr(lightCyan, blue), row == 10 + c.player)
                << "the pointer shown on row " << row << test::dumpScreen(g->console);
        }
        for (int p = 1; p <= 3; ++p) {
            EXPECT_EQ(g->attribute(10 + p, 5), p == c.player ? attr(blinking(white), blue) : attr(cyan, blue))
                << "name of player " << p;
        }
    }
}

TEST_F(TurnLoop, ALongNameLeavesNothingOfItselfOnTheTurnLine) {
    // "Alexandria it's your roll" is exactly 25 characters, while "Bo it's your roll" is 17. The
    // last 8 cells hold blanks only if the new line wipes the whole width of the old one.
    auto g = game({"Alexandria", "Bo"});
    g->keys({kDown, kReturn});
    EXPECT_FALSE(g->play());
    EXPECT_EQ(g->text(5, 33, 25), "Bo it's your roll        ");
}

TEST_F(TurnLoop, TheNextPlayerTakesOverTheTableAfterAPass) {
    // Ann sets three 1s aside and passes with two dice left.
    const std::vector<std::string> annsTurn = {kReturn, " ", kRight, " ", kRight, " ", kDown, kReturn};
    {
        auto g = game({"Ann", "Bob"});
        g->dice({"1", "1", "1", "4", "6"});
        g->keys(annsTurn);
        EXPECT_FALSE(g->play());
        // The 1s come from one roll and count together: one is 100, two are 200, three are 1000.
        EXPECT_EQ(g->state.playerTotals[0], 1000);
        EXPECT_EQ(g->text(5, 33, 18), "Bob it's your roll");
        // A pass banks the running total but leaves it on the table, together with the dice set
        // aside and the two left to roll, for Bob to build on.
        EXPECT_EQ(g->text(21, 40, 6), " 1000 ");
        // Each die takes three cells, blank, face, blank. The first three places are empty, so the
        // 4 is in the tenth cell after the start, column 45.
        EXPECT_EQ(g->text(10, 35, 15), "          4  6 ");
        EXPECT_EQ(g->text(16, 35, 9), " 1  1  1 ");
        EXPECT_EQ(g->state.table.diceToRoll, 2);
    }
    // Bob rolls those two dice, sets a 1 aside and passes: he banks 1100.
    auto g = game({"Ann", "Bob"});
    g->dice({"1", "1", "1", "4", "6", "1", "3"});
    g->keys(annsTurn);
    // Two Lefts are enough to bring the marker to die 1 from die 3, where Ann's two Rights put it.
    // The two rolled dice land in places 1 and 2, so Space there takes the 1.
    g->keys({kLeft, kLeft, kReturn, " ", kDown, kReturn});
    EXPECT_FALSE(g->play());
    EXPECT_EQ(g->state.playerTotals[0], 1000);
    // Bob's 1 comes from a new roll, so it does not join Ann's three as a fourth of a kind: it
    // adds 100 to the 1000 taken over.
    EXPECT_EQ(g->state.playerTotals[1], 1100);
    EXPECT_EQ(g->text(12, 18, 6), " 1100 ");
    EXPECT_EQ(g->text(10, 35, 15), "    3          ");
    EXPECT_EQ(g->text(16, 35, 12), " 1  1  1  1 ");
    EXPECT_EQ(g->text(21, 40, 6), " 1100 ");
}

// Each case ends in a roll without a scoring die. The 2, 2, 3, 4, 6 of the bust hold neither a 1
// nor a 5, and the pair of 2s is one short of three of a kind.
TEST_F(TurnLoop, AKazootEndsTheTurnAndLosesTheRunningTotal) {
    struct Case {
        const char* name;
        std::vector<std::string_view> dice;
        std::vector<std::string> keys;
        std::int32_t annBanked;
        int nextPlayer;
    };
    const std::vector<std::string_view> bust = {"2", "2", "3", "4", "6"};
    // Takes the first list by value, so appending changes only the copy that is returned.
    auto join = [](std::vector<std::string_view> a, const std::vector<std::string_view>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // In the third case Ann uses up the first five dice, keeps a 1 and banks 100. Bob's two Downs
    // reach option 3, where a single Return both picks up the dice and rolls them, so the bust
    // follows directly in the script. What Ann banked is not touched by Bob's KAZOOT.
    const Case cases[] = {
        {"first player rolls", bust, {kReturn}, 0, 2},
        {"last player rolls", bust, {kDown, kReturn, kUp, kReturn}, 0, 1},
        {"after a pass, the next player picks up all five",
         join({"1", "2346", "2346", "2346", "2346"}, bust),
         {kReturn, " ", kDown, kReturn, kDown, kDown, kReturn},
         100,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = game({"Ann", "Bob"});
        g->dice(c.dice);
        g->keys(c.keys);
        EXPECT_FALSE(g->play());
        // Asks the screens the host recorded, because the game has gone on to the next turn by the
        // time play() ends.
        EXPECT_NE(g->host.firstShowing(14, 16, "\xDB\xDB"), nullptr) << "the KAZOOT window showed";
        EXPECT_EQ(g->state.currentPlayer + 1, c.nextPlayer);
        EXPECT_EQ(g->state.playerTotals[0], c.annBanked);
        EXPECT_EQ(g->state.playerTotals[1], 0);
        EXPECT_EQ(g->state.table.runningTotal, 0);
        EXPECT_EQ(g->state.table.diceToRoll, 5);
        EXPECT_EQ(g->state.table.diceSetAside, 0);
        // Seven blanks: not even a 0 is shown after a KAZOOT, unlike at the start of the game or
        // after picking up all five.
        EXPECT_EQ(g->text(21, 40, 7), std::string(7, ' '));
        EXPECT_EQ(g->text(10, 35, 15), std::string(15, ' '));
        EXPECT_EQ(g->text(16, 35, 15), std::string(15, ' '));
        EXPECT_EQ(visibleArrows(*g), std::vector<int>{11});
    }
}

// With the house rule a taken-over total needs a roll before a pass: Return
// on "pass" only beeps until then. Rolling the dice left, or picking up all
// five and rolling, is that roll; without the house rule the pass acts at once.
TEST_F(TurnLoop, TheHouseRuleMakesATakenOverTotalWaitForARoll) {
    // Ann sets three 1s aside and passes with two dice left.
    const std::vector<std::string> annsTurn = {kReturn, " ", kRight, " ", kRight, " ", kDown, kReturn};
    // The dice listed here are Bob's alone and are put after Ann's five. currentPlayer counts from
    // 0, so 1 means that Bob's pass was refused and it is still his turn.
    struct Case {
        const char* name;
        bool houseRules;
        std::vector<std::string> bobsKeys;
        std::vector<std::string_view> dice;
        std::int32_t bobsTotal;
        std::size_t bells;
        int currentPlayer;
    };
    // A refused pass leaves the arrow on option 2, so one Up then reaches rolling and one Down
    // reaches picking up. In the third case Bob sets nothing aside after his roll and still banks
    // 1000: the roll itself lifts the block. In the last case Ann's 1000 is given up, and the
    // single 5 leaves 50 to bank.
    const Case cases[] = {
        {"the rules as they stand: Bob banks Ann's 1000 at once", false, {kDown, kReturn}, {}, 1000, 0, 0},
        {"a pass before a roll only beeps", true, {kDown, kReturn}, {}, 0, 1, 1},
        {"after rolling the two dice the pass acts",
         true,
         {kDown, kReturn, kUp, kReturn, kDown, kReturn},
         {"1", "3"},
         1000,
         1,
         0},
        {"picking up all five and rolling counts as the roll",
         true,
         {kDown, kReturn, kDown, kReturn, kLeft, kLeft, " ", kDown, kReturn},
         {"5", "2346", "2346", "2346", "2346"},
         50,
         1,
         0},
    };
    for (const Case& c : cases) {
        auto g = game({"Ann", "Bob"});
        // Set on the state before play(), as the rule has to be in force from the first turn.
        g->state.houseRules = c.houseRules;
        std::vector<std::string_view> dice = {"1", "1", "1", "4", "6"};
        dice.insert(dice.end(), c.dice.begin(), c.dice.end());
        g->dice(dice);
        g->keys(annsTurn);
        g->keys(c.bobsKeys);
        EXPECT_FALSE(g->play()) << c.name;
        EXPECT_EQ(g->state.playerTotals[0], 1000) << c.name;
        EXPECT_EQ(g->state.playerTotals[1], c.bobsTotal) << c.name;
        EXPECT_EQ(g->host.bells().size(), c.bells) << c.name;
        EXPECT_EQ(g->state.currentPlayer, c.currentPlayer) << c.name;
        // The refused pass says why, outside the screen; nothing else is refused.
        const std::vector<std::string> why =
            c.bells == 1 ? std::vector<std::string>{std::string(kPassRefused)} : std::vector<std::string>{};
        EXPECT_EQ(g->host.refusals(), why) << c.name;
    }
}

TEST_F(TurnLoop, KeysThatDoNothingOnTheFieldSayWhy) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::vector<std::string> refusals;
    };
    // With the roll 1 2 3 4 6, three Rights put the marker on die 4, which shows the 4. The case
    // with two Spaces shows that setting a die aside empties its place without moving the marker,
    // so the second Space finds nothing.
    const Case cases[] = {
        {"before the first roll there is no die", {" "}, {"No die under the marker to set aside"}},
        {"a lone 4 scores only in threes",
         {kReturn, kRight, kRight, kRight, " "},
         {"A 4 scores only as three or more 4s from one roll"}},
        {"a 1 is set aside without a word", {kReturn, " "}, {}},
        {"where the 1 was set aside no die is left", {kReturn, " ", " "}, {"No die under the marker to set aside"}},
        {"a key the field does not take", {"x", "I"}, {std::string(kFieldKeysRefused), std::string(kFieldKeysRefused)}},
    };
    for (const Case& c : cases) {
        auto g = game({"Ann", "Bob"});
        g->dice({"1", "2", "3", "4", "6"});
        g->keys(c.keys);
        EXPECT_FALSE(g->play()) << c.name;
        EXPECT_EQ(g->host.refusals(), c.refusals) << c.name;
        // A refusal here is only told in words. The bell is kept for cases such as the refused
        // pass under the house rule.
        EXPECT_TRUE(g->host.bells().empty()) << c.name << ": these keys stay silent";
    }
}

// A computer seat that would strike a key whenever asked.
class EagerSeat : public KeySource {
public:
    // Counts each request and answers it with a key, so any wait that consults this seat both ends
    // early and leaves a trace in strikes.
    std::optional<HostKey> strike(double) override {
        ++strikes;
        return ordinaryKey('x');
    }
    // A strike time of 0 is already due whenever a wait looks at it, so a wait that honoured it
    // would not last.
    double nextStrikeAt() const override { return 0.0; }
    bool letsThrough(const HostKey&) const override { return false; }
    int strikes = 0;
};

// The hold must not be ended by a computer seat, or the last screen would be gone before anyone
// could read it. One person among the seats is enough to make it wait without a time limit; with
// computers only, it lasts kComputersOnlyHoldSeconds unless a key comes first or the pace is
// instant.
TEST_F(TurnLoop, TheLastScreensWaitForAPersonAndGiveComputersAMoment) {
    struct Case {
        const char* name;
        std::vector<SeatPlayer> seats;
        bool instant;
        double keyAt;      // a key from the keyboard then (0: none)
        double returnsAt;  // when the hold ends
    };
    const Case cases[] = {
        {"a person at the table: until the person's key",
         {SeatPlayer::easyComputer, SeatPlayer::person},
         false,
         30.0,
         30.0},
        {"computers only: two seconds",
         {SeatPlayer::easyComputer, SeatPlayer::hardComputer},
         false,
         0.0,
         kComputersOnlyHoldSeconds},
        {"computers only: a key ends it sooner", {SeatPlayer::easyComputer, SeatPlayer::easyComputer}, false, 0.5, 0.5},
        {"computers only at the instant pace: at once",
         {SeatPlayer::easyComputer, SeatPlayer::easyComputer},
         true,
         0.0,
         0.0},
    };
    for (const Case& c : cases) {
        auto g = game({"Ed", "Hal"});
        g->state.seatPlayers = c.seats;
        g->state.instantComputer = c.instant;
        // The person's key comes after 30 seconds, well past the 5 that GameRun allows by default.
        g->host.setIdleLimit(100.0);
        // The cases give times from the start of the hold, so the host's clock is read first and
        // added to the key's time.
        const double start = g->host.now();
        if (c.keyAt > 0) g->host.pressAt(start + c.keyAt, HostKey{false, 'k'});
        EagerSeat seat;
        // The console is handed a pointer to a local object. The check for nullptr after the hold
        // shows that the seat was detached and not merely ignored.
        g->console.setKeySource(&seat);
        holdForPlayers(g->console, g->state);
        EXPECT_NEAR(g->host.now() - start, c.returnsAt, 0.05) << c.name;
        EXPECT_EQ(seat.strikes, 0) << c.name << ": the computer struck the key";
        EXPECT_EQ(g->console.keySource(), nullptr) << c.name;
        // The key that ends the hold is used up by it, and cannot act on whatever screen comes
        // next.
        EXPECT_EQ(g->host.keysLeft(), 0u) << c.name;
    }
}

TEST_F(TurnLoop, PickingUpAllFiveStartsAfreshFromNothing) {
    auto g = game({"Ann", "Bob"});
    g->dice({"1", "1", "2346", "2346", "2346", "5", "2", "3", "4", "6"});
    // Ann sets two 1s aside for 200 and passes. Bob's two Downs and Return then pick up all five
    // dice and roll the second half of the script.
    g->keys({kReturn, " ", kRight, " ", kDown, kReturn, kDown, kDown, kReturn});
    EXPECT_FALSE(g->play());
    EXPECT_EQ(g->state.playerTotals[0], 200);
    EXPECT_EQ(g->state.table.runningTotal, 0);
    EXPECT_EQ(g->state.table.diceToRoll, 5);
    // Five fresh dice fill the roll row again and the row of dice set aside is empty, so the 200
    // and Ann's two 1s are off the table although they stay in her banked total.
    EXPECT_EQ(g->text(10, 35, 15), " 5  2  3  4  6 ");
    EXPECT_EQ(g->text(16, 35, 14), std::string(14, ' '));
    EXPECT_EQ(g->text(21, 40, 7), " 0     ");
    EXPECT_EQ(visibleArrows(*g), std::vector<int>{11});
    EXPECT_EQ(g->state.selectedOption, 1);
}

// A total is written with a blank on each side, so 10250 covers seven cells from column 40. Wiping
// one cell per side around four digits would clear only six and leave a stray cell behind.
TEST_F(TurnLoop, AFiveDigitRunningTotalIsWipedWhole) {
    struct Case {
        const char* name;
        std::vector<std::string_view> dice;
        std::vector<std::string> keys;
        std::string total;  // row 21 from column 40 afterwards
    };
    const Case cases[] = {
        {"KAZOOT", {"2", "2", "3", "4", "6"}, {kReturn}, std::string(7, ' ')},
        {"picking up all five", {"1", "2346", "2346", "2346", "2346"}, {kDown, kDown, kReturn}, " 0     "},
        {"KAZOOT after picking up all five", {"2", "2", "3", "4", "6"}, {kDown, kDown, kReturn}, std::string(7, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = game();
        // Set directly, since building up such a total through passes would take a long script.
        // The game keeps a running total that is there when it begins.
        g->state.table.runningTotal = 10250;  // taken over from pass to pass
        g->dice(c.dice);
        g->keys(c.keys);
        EXPECT_FALSE(g->play());
        EXPECT_EQ(g->text(21, 40, 7), c.total);
    }
}

TEST_F(TurnLoop, TheMarkerAndTheArrowStopAtTheirEnds) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        int die;
        int arrowRow;
    };
    // Right six times has one press too many for five dice, and the case after it shows that
    // presses beyond the end are not stored up: one Left leads from die 5 to die 4. The extended
    // arrows go right to die 3 and back to 2, and down to option 3 and back to 2 on row 13.
    const Case cases[] = {
        {"right past die 5", {kRight, kRight, kRight, kRight, kRight, kRight}, 5, 11},
        {"back one from die 5", {kRight, kRight, kRight, kRight, kRight, kLeft}, 4, 11},
        {"left past die 1", {kRight, kLeft, kLeft, kLeft}, 1, 11},
        {"down past option 3", {kDown, kDown, kDown, kDown}, 1, 15},
        {"up past option 1", {kDown, kUp, kUp}, 1, 11},
        {"extended arrows", {kRightArrow, kRightArrow, kDownArrow, kDownArrow, kUpArrow, kLeftArrow}, 2, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = game();
        g->keys(c.keys);
        EXPECT_FALSE(g->play());
        EXPECT_EQ(g->state.table.selectedDie, c.die);
        // The marker for die d stands 3 * d - 2 cells into the 15 checked: 1 blank before it for
        // die 1, 13 for die 5. Comparing all 15 also proves that no earlier marker is left.
        EXPECT_EQ(g->text(12, 35, 15), std::string(static_cast<std::size_t>(3 * c.die - 2), ' ') + "^" +
                                           std::string(static_cast<std::size_t>(14 - 3 * c.die + 2), ' '));
        EXPECT_EQ(visibleArrows(*g), std::vector<int>{c.arrowRow});
        // Turns the row back into an option: row 15 gives (15 - 11) / 2 + 1 = 3.
        EXPECT_EQ(g->state.selectedOption, (c.arrowRow - 11) / 2 + 1);
        EXPECT_EQ(g->attribute(c.arrowRow + 1, 59), attr(black, blue)) << "the shadow follows the arrow";
        for (int row : {12, 14, 16}) {
            if (row != c.arrowRow + 1) {
                EXPECT_NE(g->attribute(row, 59), attr(black, blue)) << "a shadow left on " << row;
            }
        }
    }
}

TEST_F(TurnLoop, CapitalCommandLettersDoNothing) {
    auto untouched = game();
    EXPECT_FALSE(untouched->play());
    auto g = game();
    // P is left out although "p" opens a window, because the capital P acts as the down arrow and
    // would change the screen.
    g->keys({"Q", "I", "O", "C"});
    EXPECT_FALSE(g->play());
    // Compares all cells, text and colours, with a run that got no keys, so any trace left by
    // these letters shows.
    EXPECT_TRUE(g->console.cells() == untouched->console.cells()) << test::dumpScreen(g->console);
    EXPECT_TRUE(g->host.bells().empty());
}

// While the question stands, x, Q and C leave it open; c takes it back and q confirms it. The
// third run also shows that after c the question starts anew, needing two more presses of q to
// quit.
TEST_F(TurnLoop, QuittingAsksAgain) {
    // Only the lower-case letters answer: a capital C neither plays on nor quits.
    auto asking = game();
    asking->keys({"q", "x", "Q", "C"});
    EXPECT_FALSE(asking->play());
    EXPECT_EQ(asking->text(22, 55, 22), "Press Q again to Quit!");
    EXPECT_EQ(asking->attribute(22, 55), attr(yellow, blue));
    EXPECT_EQ(asking->host.bells().size(), 1u);

    auto goingOn = game();
    goingOn->keys({"q", "x", "c", kDown, kReturn});
    EXPECT_FALSE(goingOn->play());
    EXPECT_EQ(goingOn->text(22, 55, 22), std::string(22, ' '));
    EXPECT_EQ(goingOn->text(5, 33, 18), "Bob it's your roll") << "Ann played on and passed";

    auto quitting = game();
    quitting->keys({"q", "x", "c", "q", "q"});
    EXPECT_TRUE(quitting->play());
    EXPECT_EQ(quitting->state.currentPlayer, 0) << "still the first seat";
}

TEST_F(TurnLoop, HelpWindowsOpenOverTheFieldAndLeaveItAsItWas) {
    struct Case {
        std::string key;
        std::string close;
        int titleColumn;
        std::string title;
    };
    const Case cases[] = {
        {"i", "c", 35, "[Help Menu]"},
        {"p", "x", 22, "[Points]"},
        {"o", "x", 24, "[Odds]"},
    };
    // The reference for the closed windows: closing must restore every cell of the field, not just
    // those under the title.
    auto untouched = game();
    EXPECT_FALSE(untouched->play());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto open = game();
        open->keys({c.key});
        EXPECT_FALSE(open->play());
        EXPECT_EQ(open->text(4, c.titleColumn, static_cast<int>(c.title.size())), c.title)
            << test::dumpScreen(open->console);

        auto closed = game();
        closed->keys({c.key, c.close});
        EXPECT_FALSE(closed->play());
        EXPECT_TRUE(closed->console.cells() == untouched->console.cells()) << test::dumpScreen(closed->console);
    }
}

TEST_F(TurnLoop, TheGameEndsWhenTheTurnComesBackToWhoReachedTheTarget) {
    const std::vector<std::string> annReaches = {kReturn, " ", kRight, " ", kRight, " ", kDown, kReturn};
    {
        // A target of 1000 is met exactly by three 1s, which also shows that reaching the target
        // is enough without passing it.
        auto g = game({"Ann", "Bob"}, 1000);
        g->dice({"1", "1", "1", "4", "6"});
        g->keys(annReaches);
        EXPECT_FALSE(g->play());
        EXPECT_EQ(g->state.playerTotals[0], 1000);
        EXPECT_EQ(g->text(5, 33, 18), "Bob it's your roll");
        EXPECT_EQ(g->host.firstShowing(2, 33, "We have a Winner!"), nullptr) << "Bob still has his turn";
    }
    // Bob passes at once and banks the 1000 he took over: equal totals, Ann entered first.
    auto g = game({"Ann", "Bob"}, 1000);
    g->dice({"1", "1", "1", "4", "6"});
    g->keys(annReaches);
    g->keys({kDown, kReturn});
    EXPECT_FALSE(g->play());
    const CellGrid* announced = g->host.firstShowing(2, 33, "We have a Winner!");
    // A fatal check, because the next line dereferences the pointer.
    ASSERT_NE(announced, nullptr);
    // The grid is one flat array counted from 0, so row 2, column 33 is 1 * kColumns + 32. The
    // high byte of a cell holds its colours.
    EXPECT_EQ((*announced)[1 * kColumns + 32] >> 8, attr(lightMagenta, blue)) << "in the colours last set";
    EXPECT_EQ(screenText(g->console, 2, 33, 17), "We have a Winner!") << "waiting for a key";
    EXPECT_EQ(g->state.playerTotals[1], 1000);
}

TEST_F(TurnLoop, TheWinnerScreenFollowsAndTheGameReturns) {
    // With one player the game ends at the start of the turn after the pass.
    auto g = game({"Solo"}, 1000);
    g->dice({"1", "1", "1", "4", "6"});
    g->keys({kReturn, " ", kRight, " ", kRight, " ", kDown, kReturn});
    // Two keys are needed, one for each screen that waits. They are timed rather than put in the
    // script so that each one arrives when its screen is already up.
    g->host.pressAt(50.0, HostKey{false, 'x'});   // after "We have a Winner!"
    g->host.pressAt(100.0, HostKey{false, 'y'});  // after the winner screen's animation
    EXPECT_TRUE(g->play());
    const CellGrid* announced = g->host.firstShowing(2, 33, "We have a Winner!");
    ASSERT_NE(announced, nullptr);
    EXPECT_EQ((*announced)[1 * kColumns + 32] >> 8, attr(blinking(white), blue)) << "the last of the list blinks";
    EXPECT_EQ(screenText(g->console, 11, 32, 18), "Press key for Menu");
    // Both keys were used, so neither screen was passed over.
    EXPECT_EQ(g->host.keysLeft(), 0u);
}

TEST_F(TurnLoop, ASecondGameStartsWithNoDieToSelect) {
    auto g = game({"Ann", "Bob"});
    g->dice({"1", "1", "1", "1", "1"});
    // Quits with five 1s lying on the table and none set aside, the worst remains a game can
    // leave: if they could still be selected, three of them would score 1000 in the next game.
    g->keys({kReturn, "q", "q"});
    EXPECT_TRUE(g->play());
    // The same state and console go on into the second game. The running total is cleared
    // separately, so that the checks below measure only what the Spaces add.
    resetTurnVariables(g->state);
    g->state.table.runningTotal = 0;
    g->keys({" ", kRight, " ", kRight, " "});
    EXPECT_FALSE(g->play());
    EXPECT_EQ(g->state.table.runningTotal, 0);
    EXPECT_EQ(g->state.table.diceToRoll, 5);
    EXPECT_EQ(g->text(5, 33, 18), "Ann it's your roll");
}

}  // namespace
}  // namespace kazoot

namespace kazoot {
namespace {

TEST_F(TurnLoop, TheNarrationFollowsTheGameInWords) {
    auto g = game({"Ann", "Bob"}, 1000);
    g->state.seatPlayers = {SeatPlayer::person, SeatPlayer::person};
    // Ann sets three 1s aside and passes; Bob rolls the two dice left: a
    // KAZOOT; the turn comes back to Ann, who has reached the target.
    g->dice({"1", "1", "1", "4", "6", "3", "4"});
    // Bob's Up changes nothing, as the arrow already stands on rolling. His Return throws 3 and 4,
    // which cannot score with only two dice.
    g->keys({kReturn, " ", kRight, " ", kRight, " ", kDown, kReturn, kUp, kReturn});
    g->host.pressAt(30.0, HostKey{false, 'x'});  // "We have a Winner!" read
    std::vector<std::string> said;
    // The callback appends to said by reference, so said is declared first and outlives the
    // narrator.
    GameNarrator narrator([&said](const std::string& text) { said.push_back(text); });
    try {
        // Called directly, since GameRun::play() passes no narrator. Catching the exhausted script
        // here lets the comparison below show how far the narration got.
        playGame(g->console, g->state, narrator);
    } catch (const ScriptExhausted&) {
    }
    const std::vector<std::string> expected = {
        "A game to 1000 begins: Ann and Bob.",
        "Ann's turn, 0 banked.",
        "Ann rolled 1 1 1 4 6.",
        "Set aside a 1: running total 100.",
        "Set aside a 1: running total 200.",
        "Set aside a 1: running total 1000.",
        "Ann passes and banks 1000: 1000 in all.",
        "Bob's turn, 0 banked. The table holds a running total of 1000 with 2 dice to roll; on the roll row 4 6.",
        "Bob rolled 3 4. KAZOOT! No die scores, and the running total of 1000 is lost.",
        "We have a winner: Ann with 1000.",
    };
    EXPECT_EQ(said, expected);
}

}  // namespace
}  // namespace kazoot
