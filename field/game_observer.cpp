#include "field/game_observer.h"

namespace kazoot {

// One for the whole program: it holds nothing.
GameObserver& noObserver() {
    static GameObserver none;
    return none;
}

}  // namespace kazoot
