#include "flow/player_entry.h"

namespace kazoot {

// Player entry (not written yet): back to the menu at once.
void enterPlayers(Console&, GameState&) {}

}  // namespace kazoot
