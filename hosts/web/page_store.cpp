#include "hosts/web/page_store.h"

#include <emscripten.h>

#include <string>

namespace kazoot {

namespace {

// The page's side, in web/saved_games.js; a page without it keeps nothing.
EM_JS(void, pageSaveGame, (const char* text), {
    if (typeof kazootSavedGames != "undefined") kazootSavedGames.save(UTF8ToString(text));
});
EM_JS(void, pageDiscardGame, (), {
    if (typeof kazootSavedGames != "undefined") kazootSavedGames.discard();
});
EM_JS(void, pageRecordGame, (const char* line), {
    if (typeof kazootSavedGames != "undefined") kazootSavedGames.record(UTF8ToString(line));
});
// The length in UTF-8 of the saved game when the page was asked to resume
// it, else -1; then its text into a buffer of that length and one more.
EM_JS(int, pageGameToResumeLength, (), {
    if (typeof kazootSavedGames == "undefined") return -1;
    Module.kazootResumeText = kazootSavedGames.toResume();
    return Module.kazootResumeText == null ? -1 : lengthBytesUTF8(Module.kazootResumeText);
});
EM_JS(void, pageGameToResumeCopy, (char* into, int size), {
    stringToUTF8(Module.kazootResumeText, into, size);
    Module.kazootResumeText = null;
});
EM_JS(void, pageSetAside, (const char* why), {
    if (typeof kazootSavedGames != "undefined") kazootSavedGames.setAside(UTF8ToString(why));
});

}  // namespace

// Encoded here and handed over at once: the page has one thread.
void PageStore::save(const std::function<void(SavedGame&)>& fill) {
    SavedGame game;
    fill(game);
    pageSaveGame(encodeSavedGame(game).c_str());
}

void PageStore::discard() { pageDiscardGame(); }

void PageStore::record(const std::string& historyLine) { pageRecordGame(historyLine.c_str()); }

std::optional<SavedGame> pageResume() {
    const int length = pageGameToResumeLength();
    if (length < 0) return std::nullopt;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    pageGameToResumeCopy(text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    SavedGameRead read = decodeSavedGame(text);
    if (read.problem != SavedGameProblem::none) {
        pageSetAside(read.detail.c_str());
        return std::nullopt;
    }
    return std::move(read.game);
}

}  // namespace kazoot
