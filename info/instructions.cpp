#include "info/instructions.h"

namespace kazoot {

// The rules viewer (not written yet): any key closes the window.
void showInstructions(Console& console) { console.waitForKey(); }

}  // namespace kazoot
