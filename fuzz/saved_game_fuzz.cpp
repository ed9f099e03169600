// Arbitrary bytes as a saved game: the reader either refuses them, saying
// why, or gives a game that writes back to the same game and can be played
// on from where it stood without a fault.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.h"
#include "field/play_game.h"
#include "hosts/scripted/scripted_host.h"
#include "save/crc32.h"
#include "save/saved_game.h"

namespace {

// Stop the run with a message: libFuzzer keeps the input that did it.
[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "saved game fuzz: %s\n", why.c_str());
    std::abort();
}

// The bytes with their checksum made right, as a hand edit that knew the
// format would leave them: past the checksum, every field's check is tried.
std::string resealed(std::string_view bytes) {
    const std::size_t check = bytes.rfind("\ncheck ");
    std::string body(bytes.substr(0, check == std::string_view::npos ? bytes.size() : check + 1));
    if (body.empty() || body.back() != '\n') body += '\n';
    char line[32];
    std::snprintf(line, sizeof line, "check %08x\n", kazoot::crc32(body));
    return body + line;
}

// Read the bytes; a game they give must write back to itself and play on.
void tryBytes(std::string_view bytes) {
    const kazoot::SavedGameRead read = kazoot::decodeSavedGame(bytes);
    if (read.problem != kazoot::SavedGameProblem::none) {
        if (read.detail.empty()) fail("a refusal without a reason");
        return;
    }
    const kazoot::SavedGameRead again = kazoot::decodeSavedGame(kazoot::encodeSavedGame(read.game));
    if (again.problem != kazoot::SavedGameProblem::none || !(again.game == read.game)) {
        fail("a game read back does not write back to itself: " + again.detail);
    }

    // Play on from it: a few keys of every kind, then the script runs dry.
    kazoot::ScriptedHost host;
    kazoot::Console console(host);
    console.setRandomState(read.game.randomState);
    host.type("\r \r");
    for (std::uint8_t code : {77, 77, 80, 80, 72, 75}) host.pressExtended(code);
    host.type(" \r\r q c\r");
    host.setIdleLimit(2.0);
    kazoot::GameState state = read.game.state;
    try {
        kazoot::resumeGame(console, state, read.game.screen, read.game.rolledThisTurn, kazoot::noObserver());
    } catch (const kazoot::ScriptExhausted&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tryBytes(bytes);
    tryBytes(resealed(bytes));
    return 0;
}
