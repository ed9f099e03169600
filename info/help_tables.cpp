#include "info/help_tables.h"

namespace kazoot {

// The points table (not written yet): any key closes the window.
void showPointsHelp(Console& console) { console.waitForKey(); }

// The odds table (not written yet): any key closes the window.
void showOddsHelp(Console& console) { console.waitForKey(); }

}  // namespace kazoot
