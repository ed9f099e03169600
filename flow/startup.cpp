#include "flow/startup.h"

#include "console/image_loader.h"
#include "flow/main_menu.h"
#include "info/credits.h"

namespace kazoot {

// Opening screen, credits, devotional screen, main menu.
void startUp(Console& console, GameState& state) {
    console.setTextMode();
    console.seedRandom(console.timeOfDay());
    loadImage(console, "begin.dat");
    console.waitForKey();
    showCredits(console);
    loadImage(console, "bible.dat");
    console.waitForKey();
    mainMenu(console, state);
}

}  // namespace kazoot
