#include "field/roll.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/pc_colors.h"
#include "console/region.h"
#include "console/wait.h"
#include "console/window.h"
#include "field/play_field.h"
#include "field/print_at.h"

namespace kazoot {

namespace {

constexpr double kOneTick = 1.0;  // clock ticks, 18.2 a second

// The KAZOOT window: the cells it covers with frame and shadow, and its interior.
constexpr int kSavedTop = 11, kSavedLeft = 10, kSavedBottom = 22, kSavedRight = 72;
constexpr int kWindowTop = 12, kWindowLeft = 13, kWindowBottom = 20, kWindowRight = 71;
constexpr int kDoubleFrame = 2;
constexpr double kKazootHz = 75.0;     // a low growl
constexpr double kKazootTicks = 18.0;  // about a second
constexpr float kKazootPauseSeconds = 1.0f;

// The banner's block letters: five rows, eight columns each, one blank
// column between letters, 53 columns from column 16 (inside 15-70).
constexpr int kBannerTop = 14;
constexpr int kBannerLeft = 16;
constexpr int kLetterWidth = 8;
constexpr int kLetterGap = 1;
constexpr int kBannerForeground = red;
constexpr int kBannerBackground = darkGrey;  // as a background, 8 shows as black
constexpr std::string_view kBannerLetters[6][5] = {
    {"##    ##", "##  ##  ", "####    ", "##  ##  ", "##    ##"},  // K
    {"  ####  ", "##    ##", "########", "##    ##", "##    ##"},  // A
    {"########", "     ## ", "   ##   ", " ##     ", "########"},  // Z
    {" ###### ", "##    ##", "##    ##", "##    ##", " ###### "},  // O
    {" ###### ", "##    ##", "##    ##", "##    ##", " ###### "},  // O
    {"########", "   ##   ", "   ##   ", "   ##   ", "   ##   "},  // T
};

// Play a run of tones back to back, each `ticks` long, `times` over.
void playToneRun(Console& console, std::initializer_list<double> frequenciesHz, double ticks, int times) {
    for (int round = 0; round < times; ++round) {
        for (double hz : frequenciesHz) console.playTone(hz, ticks);
    }
}

// Save the screen, show the KAZOOT window with its tone for a second, restore.
void showKazoot(Console& console) {
    SaveBuffer under{};
    saveRegion(console, kSavedTop, kSavedLeft, kSavedBottom, kSavedRight, under);
    int style = kDoubleFrame;
    int explode = 0;
    int shadow = 1;
    // Bright white on black, drawn at once, no title.
    MAKEWIND(console, kWindowTop, kWindowLeft, kWindowBottom, kWindowRight, style, white, black, explode, shadow, "");
    drawKazootBanner(console);
    console.playTone(kKazootHz, kKazootTicks);
    float seconds = kKazootPauseSeconds;
    WAIT(console, seconds);
    restoreRegion(console, kSavedTop, kSavedLeft, kSavedBottom, kSavedRight, under);
}

}  // namespace

// Throw, show and judge the dice still in play.
RollKind rollDice(Console& console, GameState& state) {
    DiceTable& table = state.table;
    clearRollRow(console);
    if (table.diceToRoll == kDice) clearAsideRow(console);

    playToneRun(console, {1000, 1300, 1600, 1900, 2100}, kOneTick, 1);  // the rising rattle of every roll
    ThrownFaces faces{};
    for (int die = 1; die <= table.diceToRoll; ++die) {
        const auto face = static_cast<std::int16_t>(dieFace(console.randomUnit()));
        faces[die] = face;
        printNumberAt(console, kRollRow, dieColumn(die), face, kDiceForeground, kDiceBackground);
    }

    const RollKind kind = applyRoll(table, faces);
    for (int face = 1; face <= 6; ++face) {
        if (table.faceCounts[face] >= 3) {
            playTripleTone(console);
            break;
        }
    }
    if (kind == RollKind::straight) {
        playToneRun(console, {1100, 1000, 1100, 1000}, kOneTick, 3);  // the straight's trill, three times
        clearRollRow(console);
        for (int die = 1; die <= kDice; ++die) {
            printNumberAt(console, kAsideRow, dieColumn(die), faces[die], kDiceForeground, kDiceBackground);
        }
    }
    showRunningTotal(console, state);
    if (kind == RollKind::kazoot) showKazoot(console);
    return kind;
}

// Three rounds of the rising four-tone run.
void playTripleTone(Console& console) { playToneRun(console, {700, 800, 900, 1000}, kOneTick, 3); }

// Full blocks (219) for the strokes; the cells between them keep the window's blanks.
void drawKazootBanner(Console& console) {
    console.setColor(kBannerForeground, kBannerBackground);
    for (int letter = 0; letter < 6; ++letter) {
        const int left = kBannerLeft + letter * (kLetterWidth + kLetterGap);
        for (int row = 0; row < 5; ++row) {
            const std::string_view shape = kBannerLetters[letter][row];
            for (int column = 0; column < kLetterWidth; ++column) {
                if (shape[column] != '#') continue;
                console.setCursor(kBannerTop + row, left + column);
                console.printText("\xDB", Ending::stay);  // full block (219)
            }
        }
    }
}

}  // namespace kazoot
