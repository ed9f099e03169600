#include "tools/picture_show.h"

#include <iostream>
#include <stdexcept>

#include "console/console.h"
#include "console/program_exit.h"
#include "hosts/clock/clock.h"
#include "hosts/sound/sound.h"
#include "hosts/spooler/spooler.h"
#include "hosts/terminal/terminal_host.h"

namespace kazoot::picture {

namespace {

// The picture on the terminal until a key; the host gives the terminal back
// when it goes out of scope, before anything is reported.
void showUntilKey(const CellGrid& cells) {
    SystemClock clock;
    MutedTones tones;  // a picture makes no sound
    Spooler spooler;   // nor prints
    TerminalHost host({clock, tones, spooler});
    Console console(host);
    for (int k = 0; k < kCellCount; ++k) console.setCellAt(k, cells[k]);
    console.waitForKey();
}

}  // namespace

// Show the picture through the game's console until a key is pressed.
int showPicture(const CellGrid& cells) {
    try {
        showUntilKey(cells);
    } catch (const ProgramExit& exit) {
        if (!exit.message.empty()) std::cerr << exit.message << "\n";
        return exit.status;
    } catch (const std::runtime_error& error) {
        std::cerr << "kazoot-image: " << error.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace kazoot::picture
