#include "flow/main_menu.h"

#include "console/image_loader.h"
#include "console/pc_colors.h"
#include "console/pc_keys.h"
#include "flow/player_entry.h"
#include "info/mail_in_form.h"

namespace kazoot {

// Five dice to roll, marker on die 1, arrow on option 1, nothing set aside.
void resetTurnVariables(GameState& state) {
    state.table.diceToRoll = kDice;
    state.table.selectedDie = 1;
    state.table.diceSetAside = 0;
    state.selectedOption = 1;
}

// One pass per entry: reset, clear, picture, then wait for 1, 2 or 3.
void mainMenu(Console& console, GameState& state, GameObserver& observer) {
    for (;;) {
        resetTurnVariables(state);
        console.clearScreen();
        loadImage(console, "menu.dat");
        for (bool chosen = false; !chosen;) {
            const HostKey key = console.waitForKey();
            if (key == ordinaryKey('1')) {
                enterPlayers(console, state, observer);
                chosen = true;
            } else if (key == ordinaryKey('3')) {
                showMailInForm(console);
                chosen = true;
            } else if (key == ordinaryKey('2')) {
                console.clearScreen();
                console.setColor(white, black);  // bright white on black, as the system is left
                console.clearScreen();
                console.endProgram();
            }
        }
    }
}

}  // namespace kazoot
