// The picture tool's parts: PNG files, finding a screen in a screenshot, and
// games played from a key script.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/pc_keys.h"
#include "console/raster.h"
#include "support/picture_folder.h"
#include "tools/png_file.h"
#include "tools/screen_match.h"
#include "tools/screen_script.h"

namespace kazoot::picture {
namespace {

using Kind = ScriptStep::Kind;

// The committed pictures, as the game ships them.
std::filesystem::path shippedPictures() {
    // Found from this source file's own path, so the source tree must still be in place when the
    // test runs.
    return std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "images";
}

// Whether a row of the grid holds the text.
bool shows(const CellGrid& cells, const std::string& text) {
    for (int row = 0; row < kRows; ++row) {
        std::string line;
        // The cast keeps the low byte, the character code, and drops the attribute. Each row is
        // searched alone, so text that wraps onto the next row is not found.
        for (int column = 0; column < kColumns; ++column) line += static_cast<char>(cells[row * kColumns + column]);
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

// A screen with some of everything: glyphs, colours, a line piece.
CellGrid sampleGrid() {
    CellGrid grid;
    // Since 7 is odd, the codes run through all 256 values, and attributes stay below 128, so the
    // top bit is clear. Cell 300 gets attribute 44 and code 52.
    for (int k = 0; k < kCellCount; ++k) grid[k] = static_cast<Cell>(((k % 128) << 8) | (k * 7 % 256));
    return grid;
}

TEST(KeyScript, ReadsKeysNamesAndSteps) {
    const std::vector<ScriptStep> steps =
        parseKeyScript("a{Return}{space}{UP}{{{F12}{wait 1.5}{shot out.png}{until Ann it}");
    // A doubled brace stands for one typed brace, so the three in a row are that key followed by
    // the start of {F12}. Key names are accepted in different cases, as {Return} and {UP} show,
    // and the text after until keeps its inner space.
    const std::vector<ScriptStep> expected = {
        {Kind::key, {false, 'a'}, 0, {}}, {Kind::key, {false, ascii::enter}, 0, {}},
        {Kind::key, {false, ' '}, 0, {}}, {Kind::key, {true, scan::up}, 0, {}},
        {Kind::key, {false, '{'}, 0, {}}, {Kind::key, {true, scan::f12}, 0, {}},
        {Kind::wait, {}, 1.5, {}},        {Kind::shot, {}, 0, "out.png"},
        {Kind::until, {}, 0, "Ann it"},
    };
    EXPECT_EQ(steps, expected);
    // U+2502 is three bytes in UTF-8 but the single code 0xB3 on the screen, so the text must be
    // converted before it can match any cell.
    EXPECT_EQ(parseKeyScript("{until \u2502x}").at(0).text, std::string("\xB3x"))
        << "texts are matched as code page 437";
}

TEST(KeyScript, RefusesWhatItCannotRead) {
    // Covers an unknown name, a missing closing brace, absent or malformed arguments, a negative
    // wait, trailing characters after a number, a character with no code page 437 equivalent and
    // an argument given to a plain key.
    for (const char* script : {"{bogus}", "{Return", "{wait}", "{wait x}", "{wait -1}", "{wait 1s}", "{shot}",
                               "{until}", "{until \u20AC}", "{Return now}"}) {
        EXPECT_THROW(parseKeyScript(script), ScriptError) << script;
    }
}

TEST(KeyScript, ReadsTimesOfDay) {
    // Results are seconds since midnight: 10 * 3600 = 36000.
    EXPECT_DOUBLE_EQ(parseTimeOfDay("10:00"), 36000.0);
    EXPECT_DOUBLE_EQ(parseTimeOfDay("23:59:59.5"), 86399.5);
    EXPECT_DOUBLE_EQ(parseTimeOfDay("0:01:02"), 62.0);
    // Minutes are required, hours stop at 23, and minutes and seconds stay below 60.
    for (const char* bad : {"", "10", "24:00", "10:60", "10:00:60", "10:00x", "-1:00", "10:-5"}) {
        EXPECT_THROW(parseTimeOfDay(bad), ScriptError) << bad;
    }
}

// Plays whole games from a script with the shipped pictures. The start time is fixed by default,
// so a run can be repeated exactly; a ScriptError from parsing or playing reaches the test.
class ScriptedGame : public ::testing::Test {
protected:
    ScriptRun play(const std::string& script, const std::string& time = "10:00") {
        PlayScript game;
        game.steps = parseKeyScript(script);
        game.startSecondsSinceMidnight = parseTimeOfDay(time);
        game.imageFolder = shippedPictures();
        return playScript(game);
    }
    // From the opening picture to the menu: the keys a player strikes as
    // each screen stands still.
    static constexpr const char* kToMenu = "   ";
    // Repeats the three keys of kToMenu, then picks 1, enters 2 players and their names, and
    // answers the prompts that follow until Ann is asked to roll.
    static constexpr const char* kToFirstRoll = "   12{Return}Ann{Return}Bob{Return}y{Return}{Return}";
};

TEST_F(ScriptedGame, WaitsForEachScreenToStandStillBeforeTheNextKey) {
    const ScriptRun run = play(std::string(kToMenu) + "{shot menu}1");
    // ASSERT guards the indexing below, since an empty list would be read out of bounds.
    ASSERT_EQ(run.shots.size(), 1u);
    EXPECT_EQ(run.shots[0].name, "menu");
    EXPECT_TRUE(shows(run.shots[0].cells, "Press 1, 2 or 3"));
    EXPECT_TRUE(shows(run.finalScreen, "Number of players")) << "the key after the shot went on to the entry";
    EXPECT_FALSE(run.gameEnded);
}

TEST_F(ScriptedGame, TheTimeOfDaySeedsTheDiceAndTheSameTimeGivesTheSameGame) {
    const ScriptRun first = play(kToFirstRoll, "10:00");
    const ScriptRun again = play(kToFirstRoll, "10:00");
    const ScriptRun later = play(kToFirstRoll, "13:37:12");
    // Without this, two runs stuck on the same earlier screen would pass the equality check
    // without a die being rolled.
    ASSERT_TRUE(shows(first.finalScreen, "Ann it's your roll"));
    EXPECT_EQ(first.finalScreen, again.finalScreen);
    EXPECT_NE(first.finalScreen, later.finalScreen);
}

TEST_F(ScriptedGame, UntilKeepsTheFirstScreenThatShowsItsText) {
    // The player count prompt shows before the names; the shot right after
    // the until takes that screen, not a later one.
    const ScriptRun run = play(std::string(kToMenu) + "1{until Number of players}{shot count}2{Return}Ann{Return}");
    ASSERT_EQ(run.shots.size(), 1u);
    EXPECT_TRUE(shows(run.shots[0].cells, "Number of players"));
    // The names are typed after the shot, so finding Ann here would mean that a later screen was
    // taken.
    EXPECT_FALSE(shows(run.shots[0].cells, "Ann"));
    EXPECT_TRUE(shows(run.finalScreen, "Ann"));
}

TEST_F(ScriptedGame, SaysWhenTheGameEndsBeforeTheScript) {
    const ScriptRun run = play(std::string(kToMenu) + "2xyz");
    // The first game test checks the opposite: gameEnded stays false when the script runs out at a
    // prompt.
    EXPECT_TRUE(run.gameEnded);
}

TEST_F(ScriptedGame, GivesUpOnATextThatNeverShows) {
    // The script is well formed, so the error comes from playing it, not from parsing.
    EXPECT_THROW(play(std::string(kToMenu) + "{until No such text}"), ScriptError);
}

// GoogleTest builds a new fixture for each test, so every test starts with its own empty folder.
class PngFiles : public ::testing::Test {
protected:
    test::PictureFolder folder_;
};

TEST_F(PngFiles, KeepEveryPixelAndEnlargeByBlocks) {
    const RgbaImage screen = rasterize(sampleGrid(), true);
    const auto path = folder_.path() / "screen.png";
    writePng(path, screen, kScreenWidthPixels, kScreenHeightPixels);
    const PngPicture back = readPng(path);
    EXPECT_EQ(back.width, kScreenWidthPixels);
    EXPECT_EQ(back.height, kScreenHeightPixels);
    EXPECT_TRUE(back.rgba == screen);

    // Written over the first file, now with each screen pixel as a block of 3 by 3.
    writePng(path, screen, kScreenWidthPixels, kScreenHeightPixels, 3);
    const PngPicture large = readPng(path);
    ASSERT_EQ(large.width, 3 * kScreenWidthPixels);
    const auto pixel = [](const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
        // Four bytes to a pixel, rows stored one after another without padding.
        return std::vector<std::uint8_t>(rgba.begin() + (y * width + x) * 4, rgba.begin() + (y * width + x) * 4 + 4);
    };
    for (const auto& [x, y] : {std::pair{0, 0}, {719, 399}, {123, 201}}) {
        // Offsets within a block run from 0 to 2. Pixel (719, 399) with offset (2, 2), for
        // instance, is read at (2159, 1199) in the large picture.
        for (const auto& [dx, dy] : {std::pair{0, 0}, {2, 2}, {1, 2}}) {
            EXPECT_EQ(pixel(large.rgba, large.width, 3 * x + dx, 3 * y + dy), pixel(screen, kScreenWidthPixels, x, y))
                << x << "," << y;
        }
    }
}

TEST_F(PngFiles, AFailedWriteLeavesNothingBehind) {
    const RgbaImage screen = rasterize(sampleGrid(), true);
    const auto missing = folder_.path() / "no such folder" / "screen.png";
    EXPECT_THROW(writePng(missing, screen, kScreenWidthPixels, kScreenHeightPixels), PngError);
    EXPECT_THROW(
        writePng(folder_.path() / "short.png", std::span(screen).first(100), kScreenWidthPixels, kScreenHeightPixels),
        PngError);
    // Checked after both failures, so neither a partial file nor a newly made folder may remain.
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
    EXPECT_THROW(readPng(folder_.path() / "none.png"), PngError);
}

TEST(ScreenMatch, FindsTheScreenEnlargedAnywhereAndNotWithOnePixelWrong) {
    const RgbaImage screen = rasterize(sampleGrid(), true);
    PngPicture shot{1600, 900, std::vector<std::uint8_t>(std::size_t(1600) * 900 * 4, 0)};
    // Both offsets are odd, so a search that tried only multiples of the scale would miss the
    // screen.
    const int scale = 2, left = 13, top = 7;
    for (int y = 0; y < kScreenHeightPixels * scale; ++y) {
        for (int x = 0; x < kScreenWidthPixels * scale; ++x) {
            for (int c = 0; c < 4; ++c) {
                // Integer division repeats each screen pixel over a 2 by 2 block: x = 6 and x = 7
                // both read column 3.
                shot.rgba[(std::size_t(top + y) * shot.width + left + x) * 4 + c] =
                    screen[(std::size_t(y / scale) * kScreenWidthPixels + x / scale) * 4 + c];
            }
        }
    }
    const ScreenMatch match = findScreen(shot, screen);
    EXPECT_TRUE(match.found) << match.why;
    EXPECT_EQ(match.scale, scale);
    EXPECT_EQ(match.left, left);
    EXPECT_EQ(match.top, top);

    // Flipping the first channel with 0xFF changes it whatever its value. The pixel belongs to the
    // block of screen pixel (388, 250), whose other three pixels still agree, so sampling one
    // pixel per block could overlook it.
    shot.rgba[(std::size_t(top + 501) * shot.width + left + 777) * 4] ^= 0xFF;  // one pixel of one block
    const ScreenMatch spoiled = findScreen(shot, screen);
    EXPECT_FALSE(spoiled.found);
    // The reason still names scale 2, so a near miss is reported with its scale and its count of
    // differing pixels.
    EXPECT_NE(spoiled.why.find("1 pixels differ at scale 2"), std::string::npos) << spoiled.why;
}

}  // namespace
}  // namespace kazoot::picture
