#include "info/credits.h"

namespace kazoot {

// The credits (not written yet).
void showCredits(Console&) {}

}  // namespace kazoot
