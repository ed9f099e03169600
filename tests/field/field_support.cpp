/*
 * Gives the field tests chosen dice, blank pictures and a game ready to play.
 */
#include "field_support.h"

#include <gtest/gtest.h>

#include "console/random.h"
#include "field/roll.h"
#include "flow/main_menu.h"

namespace kazoot::test {

// Tries the states from 0 upwards and returns the first that fits, so the same wish gives the same
// state on each run. Each die takes one number from the source, in order. If none fits, the test
// is marked as failed but carries on with state 0.
std::uint32_t stateThrowing(const std::vector<std::string_view>& dice) {
    for (std::uint32_t state = 0; state < (1u << 24); ++state) {
        RandomSource random;
        random.setState(state);
        bool fits = true;
        for (std::string_view allowed : dice) {
            const int face = dieFace(random.next());
            if (allowed.find(static_cast<char>('0' + face)) == std::string_view::npos) {
                fits = false;
                break;
            }
        }
        if (fits) return state;
    }
    ADD_FAILURE() << "no random state throws the wanted dice";
    return 0;
}

StandInPictures::StandInPictures() {
    for (const char* name : {"main.dat", "winner.dat"}) pictures_.writePicture(name, ' ', 0x07);
}

GameState gameOf(const std::vector<std::string>& names, std::int32_t target) {
    GameState state;
    resetTurnVariables(state);
    state.playerNames = names;
    state.playerTotals.assign(names.size(), 0);
    state.targetScore = target;
    return state;
}

}  // namespace kazoot::test
