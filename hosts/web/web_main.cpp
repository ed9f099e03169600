#include <emscripten.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/program_exit.h"
#include "field/game_narrator.h"
#include "flow/run_game.h"
#include "hosts/web/page_store.h"
#include "hosts/web/web_host.h"
#include "hosts/web/web_pictures.h"
#include "save/history.h"

namespace {

// Where the build puts the pictures in the page's file system.

// Tell the page how the game ended: status 0 the menu's quit key, else the
// fatal report's or the failure's status, with a line saying why.
EM_JS(void, pageEnded, (int status, const char* message), { kazootPage.ended(status, UTF8ToString(message)); });

// Whether the page's switch asks for the house rule in the next game (its
// address's ?house-rules turns the switch on, as --house-rules does on the
// command line); asked as each new game begins.
EM_JS(int, pageWantsHouseRules, (), { return kazootPage.houseRulesWanted() ? 1 : 0; });
// Tell the page whether the game that runs now plays by the house rule.
EM_JS(void, pageGameRules, (int houseRules), { kazootPage.gameRules(houseRules != 0); });
// A sentence of the game's narration for the page's live region (UTF-8).
EM_JS(void, pageAnnounce, (const char* text), { kazootPage.announce(UTF8ToString(text)); });
// Whether it asks for computer players without a person's pace (?instant).
EM_JS(int, pageWantsInstantComputer, (), { return new URLSearchParams(location.search).has("instant") ? 1 : 0; });

// The local date and time with its offset from UTC, as history records keep
// it, into a buffer of `size` bytes.
EM_JS(void, pageLocalTime, (char* into, int size), {
    const now = new Date();
    const pad = function(n) { return String(Math.abs(n)).padStart(2, "0"); };
    const offset = -now.getTimezoneOffset();
    const text = now.getFullYear() + "-" + pad(now.getMonth() + 1) + "-" + pad(now.getDate()) + "T" +
                 pad(now.getHours()) + ":" + pad(now.getMinutes()) + ":" + pad(now.getSeconds()) +
                 (offset < 0 ? "-" : "+") + pad(Math.floor(Math.abs(offset) / 60)) + ":" + pad(Math.abs(offset) % 60);
    stringToUTF8(text, into, size);
});

// The pictures the program carries, unpacked once.
std::vector<kazoot::BuiltInPicture>& pagePictures() {
    static std::vector<kazoot::BuiltInPicture> pictures = kazoot::unpackPictures(kazoot::packedPictures());
    return pictures;
}

// The local date and time now, as a string.
std::string localTimeNow() {
    char text[40] = "";
    pageLocalTime(text, sizeof text);
    return text;
}

// The narration in UTF-8 for the page's live region.
void announce(const std::string& text) {
    std::string utf8;
    for (char ch : text) utf8 += kazoot::cp437ToUtf8(static_cast<std::uint8_t>(ch));
    pageAnnounce(utf8.c_str());
}

// What the page hears of each game: the rule it plays by as it begins, then
// the narration of its moves.
class PageNarration : public kazoot::GameNarrator {
public:
    PageNarration() : GameNarrator(announce) {}
    void gameBegan(const kazoot::GameState& state) override {
        pageGameRules(state.houseRules ? 1 : 0);
        GameNarrator::gameBegan(state);
    }
};

// The game on the page: from the opening picture to the menu's quit key. The
// host lives only inside this function.
[[noreturn]] void playOnPage() {
    kazoot::PageClock clock;
    kazoot::PageTones tones;
    kazoot::PagePrinter printer;
    kazoot::WebHost host({clock, tones, printer});
    kazoot::Console console(host);
    console.setBuiltInPictures(&pagePictures());
    kazoot::PageStore store;
    kazoot::GameRecorder recorder(store, localTimeNow);
    PageNarration narration;
    kazoot::RunOptions options{pageWantsHouseRules() != 0, pageWantsInstantComputer() != 0, kazoot::pageResume()};
    options.houseRulesNow = [] { return pageWantsHouseRules() != 0; };
    options.observer = &narration;
    if (options.resume) pageGameRules(options.resume->state.houseRules ? 1 : 0);
    kazoot::runGame(console, options, recorder);
}

}  // namespace

// Called by page.js: the Unicode glyph of a code page 437 code, for the text
// of the grid and of the printed form.
// Called by the page's tests: the picture of this index in name order
// (begin, bible, howhigh, input2, main, menu, winner) is gone from then on,
// as a file removed from a disk, so its next load is the fatal report.
extern "C" EMSCRIPTEN_KEEPALIVE void kazoot_web_forget_picture(int index) {
    std::vector<kazoot::BuiltInPicture>& pictures = pagePictures();
    if (index >= 0 && static_cast<std::size_t>(index) < pictures.size()) pictures.erase(pictures.begin() + index);
}

extern "C" EMSCRIPTEN_KEEPALIVE int kazoot_web_glyph(int code) {
    return static_cast<int>(kazoot::cp437ToUnicode(static_cast<std::uint8_t>(code & 0xFF)));
}

// The page's history of games (JSON Lines, as kazoot keeps its own): its
// length in UTF-8, then its text into a buffer of that length and one more.
EM_JS(int, pageHistoryLength, (), {
    Module.kazootHistoryText = typeof kazootSavedGames != "undefined" ? kazootSavedGames.historyText() : "";
    return lengthBytesUTF8(Module.kazootHistoryText);
});
EM_JS(void, pageHistoryCopy, (char* into, int size), {
    stringToUTF8(Module.kazootHistoryText, into, size);
    Module.kazootHistoryText = null;
});
// The two tables handed to web/saved_games.js.
EM_JS(void, pageHistoryTables, (const char* games, const char* players), {
    if (typeof kazootSavedGames != "undefined") kazootSavedGames.tablesMade(UTF8ToString(games), UTF8ToString(players));
});

// Called by web/saved_games.js: the page's history as the two tables kazoot
// --history and kazoot --stats print, made by the same code, handed back
// through pageHistoryTables (empty when no game could be read).
extern "C" EMSCRIPTEN_KEEPALIVE void kazoot_web_history_tables() {
    const int length = pageHistoryLength();
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    pageHistoryCopy(text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    std::size_t at = 0;
    const kazoot::HistoryTables tables = kazoot::historyTables([&](char* into, std::size_t room) {
        const std::size_t given = std::min(room, text.size() - at);
        text.copy(into, given, at);
        at += given;
        return given;
    });
    pageHistoryTables(tables.games.c_str(), tables.players.c_str());
}

// The room's cells from web/room.js into `into` (kCellCount cells).
EM_JS(void, pageRoomCells, (kazoot::Cell * into), { HEAPU16.set(kazootRoom.cells(), into >> 1); });

// Called by web/room.js in a room, where the game runs on the server and main
// never runs: draws the room's screen as the page's own game would; returns
// the seconds until blinking text changes phase, or +infinity.
extern "C" EMSCRIPTEN_KEEPALIVE double kazoot_web_room_show() {
    kazoot::CellGrid cells{};
    pageRoomCells(cells.data());
    return kazoot::showRoomScreen(cells);
}

// Called by web/room.js for the room's console bell: the page's own bell.
extern "C" EMSCRIPTEN_KEEPALIVE void kazoot_web_room_bell() { kazoot::PageTones().bell(); }

// The program entry on the page: runs the game and tells the page how it ended.
int main() {
    int status = 1;
    std::string message;
    try {
        playOnPage();
    } catch (const kazoot::ProgramExit& exit) {
        status = exit.status;
        message = exit.message;
    } catch (const std::exception& error) {
        message = std::string("Kazoot stopped: ") + error.what();
    } catch (...) {
        message = "Kazoot stopped by an unexpected error.";
    }
    pageEnded(status, message.c_str());
    return status;
}
