#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "hosts/scripted/scripted_host.h"
#include "rules/game_state.h"
#include "support/picture_folder.h"

namespace kazoot::test {

// A random state from which the next throws give the wanted faces, one entry
// per die in the order thrown; each entry lists the faces allowed ("1",
// "2346", ...). Fails the test when no state of the 2^24 throws them.
std::uint32_t stateThrowing(const std::vector<std::string_view>& dice);

// A folder of plain stand-in pictures (blank cells, grey on black) for the
// play field and the winner screen, removed again at the end.
class StandInPictures {
public:
    StandInPictures();
    const std::filesystem::path& folder() const { return pictures_.path(); }

private:
    PictureFolder pictures_;
};

// A game of `names` to `target`, as player entry and the menu leave it.
GameState gameOf(const std::vector<std::string>& names, std::int32_t target);

}  // namespace kazoot::test
