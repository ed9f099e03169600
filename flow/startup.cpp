#include "flow/startup.h"

#include "console/image_loader.h"
#include "field/play_game.h"
#include "flow/main_menu.h"
#include "flow/winner.h"
#include "info/credits.h"

namespace kazoot {

// Opening screen, credits, devotional screen, main menu.
void startUp(Console& console, GameState& state, GameObserver& observer) {
    console.setTextMode();
    console.seedRandom(console.timeOfDay());
    loadImage(console, "begin.dat");
    console.waitForKey();
    showCredits(console);
    loadImage(console, "bible.dat");
    console.waitForKey();
    mainMenu(console, state, observer);
}

// Straight to the play field, then on as after any game.
void resumeSavedGame(Console& console, GameState& state, const CellGrid& screen, bool rolledThisTurn,
                     std::uint32_t randomState, GameObserver& observer) {
    console.setTextMode();
    console.setRandomState(randomState);
    if (resumeGame(console, state, screen, rolledThisTurn, observer) == GameEnd::won) showWinner(console, state);
    mainMenu(console, state, observer);
}

}  // namespace kazoot
