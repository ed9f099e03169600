#include <gtest/gtest.h>

#include <filesystem>

#include "console/image_loader.h"
#include "console/pc_colors.h"
#include "console/pc_keys.h"
#include "console/program_exit.h"
#include "flow/main_menu.h"
#include "flow/startup.h"
#include "support/picture_folder.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using test::attr;
using test::attributeAt;
using test::screenText;
using test::ScriptedConsole;

// Small stand-in pictures, each saying its own name on row 1.
class StartUpAndMenu : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"begin.dat", "bible.dat", "menu.dat"}) writePicture(name);
        s.console.setImageFolder(folder_);
    }

    // A picture saying its own name, in yellow on blue.
    void writePicture(const char* name) { pictures_.writePicture(name, ' ', 0x1E, name); }

    // Keys that take start-up to the menu: any key on the opening screen,
    // Space for the quick credits, any key on the devotional screen (after
    // the credits, whose pauses swallow keys). Menu keys go from 10 s on.
    void keysToMenu() {
        s.host.pressAt(1.0, HostKey{false, 'a'});
        s.host.pressAt(2.0, HostKey{false, ' '});
        s.host.pressAt(8.0, HostKey{false, 'b'});
    }
    // A menu key at a time from 10 s on.
    void menuKey(double at, HostKey key) { s.host.pressAt(10.0 + at, key); }

    // Run start-up until the program ends; the exit status, or -1 when the
    // script ran out of keys first.
    int run() {
        try {
            startUp(s.console, state);
        } catch (const ProgramExit& exit) {
            return exit.status;
        } catch (const ScriptExhausted&) {
            return -1;
        }
        return -2;
    }

    ScriptedConsole s;
    GameState state;
    test::PictureFolder pictures_;
    const std::filesystem::path& folder_ = pictures_.path();
};

TEST_F(StartUpAndMenu, OpeningDevotionalAndMenuEachWaitForTheirOwnKey) {
    s.host.pressAt(1.0, HostKey{false, '2'});  // ends the opening screen, not the menu
    s.host.pressAt(2.0, HostKey{false, ' '});  // quick credits
    s.host.pressAt(8.0, HostKey{false, '2'});  // ends the devotional screen
    menuKey(1.0, HostKey{true, scan::up});     // ignored by the menu
    menuKey(2.0, HostKey{false, '2'});         // quits
    EXPECT_EQ(run(), 0);
    EXPECT_NEAR(s.host.now(), 12.0, 0.01) << "an earlier 2 reached the menu";
}

TEST_F(StartUpAndMenu, EachScreenShowsItsPictureUntilItsKey) {
    s.host.pressAt(1.0, HostKey{false, 'a'});
    s.host.setIdleLimit(0.5);
    EXPECT_EQ(run(), -1);
    EXPECT_NE(screenText(s.console, 1, 1, 9), "begin.dat") << "the opening screen went at its key";
    ScriptedConsole fresh;
    fresh.console.setImageFolder(folder_);
    fresh.host.setIdleLimit(0.5);
    try {
        startUp(fresh.console, state);
    } catch (const ScriptExhausted&) {
    }
    EXPECT_EQ(screenText(fresh.console, 1, 1, 9), "begin.dat");
}

TEST_F(StartUpAndMenu, QuitLeavesABlankBlackScreenAndStatusZero) {
    keysToMenu();
    menuKey(0, HostKey{false, '2'});
    EXPECT_EQ(run(), 0);
    for (int row : {1, 12, 25}) {
        EXPECT_EQ(screenText(s.console, row, 1, 80), std::string(80, ' '));
        EXPECT_EQ(attributeAt(s.console, row, 40), attr(white, black));
    }
}

TEST_F(StartUpAndMenu, MenuIgnoresOtherKeysSilently) {
    keysToMenu();
    double at = 0;
    for (char key : std::string("4q\r0 ")) menuKey(at += 0.1, HostKey{false, static_cast<std::uint8_t>(key)});
    menuKey(at += 0.1, HostKey{true, scan::down});
    menuKey(at += 0.1, HostKey{true, '1'});  // an extended key is never a menu choice
    s.host.setIdleLimit(1.0);
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(screenText(s.console, 1, 1, 8), "menu.dat");
    EXPECT_TRUE(s.host.bells().empty());
    EXPECT_TRUE(s.host.tones().empty());
}

TEST_F(StartUpAndMenu, EveryMenuEntryResetsTheTurnVariablesAndKeepsTheLastGame) {
    state.table.diceToRoll = 2;
    state.table.diceSetAside = 3;
    state.table.selectedDie = 5;
    state.selectedOption = 3;
    state.playerNames = {"Bob", "Cy", "Ann"};
    state.playerTotals = {0, 0, 1200};
    state.targetScore = 5000;
    keysToMenu();
    s.host.setIdleLimit(3.0);
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(state.table.diceToRoll, 5);
    EXPECT_EQ(state.table.diceSetAside, 0);
    EXPECT_EQ(state.table.selectedDie, 1);
    EXPECT_EQ(state.selectedOption, 1);
    EXPECT_EQ(state.playerCount(), 3);
    EXPECT_EQ(state.playerNames[2], "Ann");
    EXPECT_EQ(state.playerTotals[2], 1200);
    EXPECT_EQ(state.targetScore, 5000);
}

// A game abandoned with the quit key and a visit to the form both come back
// to a fresh pass of the menu: the selection put back, the picture shown
// again, and the players of the abandoned game still in the state.
TEST_F(StartUpAndMenu, AbandonedGameAndTheFormComeBackToAFreshMenu) {
    for (const char* name : {"input2.dat", "howhigh.dat", "main.dat"}) writePicture(name);
    s.host.type("1");          // a game
    s.host.type("1\rAnn\ry");  // one player, confirmed
    double at = 1.0;           // after the half-second "Yes!"
    const auto later = [&](HostKey key) { s.host.pressAt(at += 0.1, key); };
    later(HostKey{false, ascii::enter});  // the first target score, 1000
    later(HostKey{true, scan::right});    // the die marker one die right
    later(HostKey{true, scan::down});     // the option arrow one row down
    later(HostKey{false, 'q'});
    later(HostKey{false, 'q'});  // abandoned
    s.host.setIdleLimit(1.0);
    EXPECT_THROW(mainMenu(s.console, state), ScriptExhausted);
    EXPECT_EQ(screenText(s.console, 1, 1, 8), "menu.dat") << test::dumpScreen(s.console);
    EXPECT_EQ(state.table.selectedDie, 1);
    EXPECT_EQ(state.selectedOption, 1);
    EXPECT_EQ(state.playerNames, std::vector<std::string>{"Ann"});
    EXPECT_EQ(state.targetScore, 1000);

    s.host.type("3vx");  // the form viewed and dismissed
    EXPECT_THROW(mainMenu(s.console, state), ScriptExhausted);
    EXPECT_EQ(s.host.keysLeft(), 0u);
    EXPECT_EQ(screenText(s.console, 1, 1, 8), "menu.dat") << test::dumpScreen(s.console);
}

TEST_F(StartUpAndMenu, MissingMenuPictureClearsTheScreenThenFileNotFound) {
    std::filesystem::remove(folder_ / "menu.dat");
    keysToMenu();
    menuKey(1.0, HostKey{false, ' '});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(screenText(s.console, 1, 1, 9), std::string(9, ' ')) << "the menu cleared the screen first";
    EXPECT_EQ(screenText(s.console, 2, 1, 14), "File not found") << test::dumpScreen(s.console);
}

TEST_F(StartUpAndMenu, StartUpSeedsFromTheTimeOfDay) {
    keysToMenu();
    menuKey(0, HostKey{false, '2'});
    run();
    ScriptedConsole other(50000.0);
    other.console.setImageFolder(folder_);
    other.host.pressAt(1.0, HostKey{false, 'a'});
    other.host.pressAt(2.0, HostKey{false, ' '});
    other.host.pressAt(8.0, HostKey{false, 'b'});
    other.host.pressAt(10.0, HostKey{false, '2'});
    GameState otherState;
    try {
        startUp(other.console, otherState);
    } catch (const ProgramExit&) {
    }
    EXPECT_NE(s.console.randomState(), other.console.randomState());
    EXPECT_NE(s.console.randomState(), 0x050000u);
}

}  // namespace
}  // namespace kazoot
