/*
 * Keeps the game in progress on disk, adds finished games to a history file and prints that
 * history as tables. A run calls open first, where the lock decides whether it saves at all, then
 * forResume if the saved game is wanted, then save, discard and record during play, and atExit
 * last. While ours_ is false, a file on disk belongs to an earlier game and must not be
 * overwritten or removed. printHistory and printStats need no SavedGames object; both read through
 * scanHistoryFile.
 */
#include "app/saved_games.h"

#include <cstdio>
#include <deque>

namespace kazoot {

namespace {

constexpr const char* kHistoryName = "history.jsonl";

// Print a text on standard output; 0, or 1 when it could not be written.
int printOut(const std::string& text) {
    // Standard output may be buffered, so a full disk can show only at the flush.
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fputs("kazoot: could not write to standard output.\n", stderr);
        return 1;
    }
    return 0;
}

// Read the history through `onRecord`; the exit status, lines for what it skipped on standard error.
int scanHistoryFile(const StoreFolders& folders, const std::function<void(const GameRecord&)>& onRecord) {
    if (folders.data.empty()) {
        std::fputs("kazoot: no folder for the history of games (HOME is not set).\n", stderr);
        return 1;
    }
    const std::filesystem::path file = folders.data / kHistoryName;
    std::string problem;
    const std::optional<HistoryScan> scan = readHistoryFile(file, onRecord, problem);
    if (!scan) {
        std::fprintf(stderr, "kazoot: %s\n", problem.c_str());
        return 1;
    }
    // Skipped lines are reported but leave the status at 0, so the readable games are still shown.
    if (scan->damaged > 0 || scan->laterVersion > 0) {
        std::fprintf(stderr, "kazoot: %ld line%s of %s could not be read and %s", scan->damaged,
                     scan->damaged == 1 ? "" : "s", file.c_str(),
                     scan->damaged == 1 ? "is left as it is" : "are left as they are");
        if (scan->laterVersion > 0) std::fprintf(stderr, "; %ld more from a later version", scan->laterVersion);
        std::fputs(".\n", stderr);
    }
    return 0;
}

}  // namespace

// An empty data folder must stay an empty path: joined with the name it would give a relative
// history.jsonl, and record would write in the current directory.
SavedGames::SavedGames(const StoreFolders& folders)
    : file_(folders.state),
      history_(folders.data.empty() ? std::filesystem::path() : folders.data / kHistoryName) {}

void SavedGames::open(std::vector<std::string>& report) {
    std::string problem;
    switch (file_.lock(problem)) {
        case SavedGameFile::Lock::held:
            saving_ = true;
            // saver_ is made only here, together with saving_, so save and discard can use it
            // after testing saving_ alone.
            saver_ = std::make_unique<BackgroundSaver>(file_);
            break;
        case SavedGameFile::Lock::heldByAnother:
            anotherPlays_ = true;
            report.push_back("kazoot: another Kazoot is playing on this account; the games of this one are not saved.");
            break;
        case SavedGameFile::Lock::unavailable:
            report.push_back("kazoot: the games of this run are not saved: " + problem + ".");
            break;
    }
}

std::optional<SavedGame> SavedGames::forResume(std::vector<std::string>& report) {
    if (anotherPlays_) {
        report.push_back("kazoot: the saved game cannot be resumed while another Kazoot plays; a new game starts.");
        return std::nullopt;
    }
    if (file_.path().parent_path().empty()) {
        report.push_back("kazoot: there is no folder for saved games, so none to resume; a new game starts.");
        return std::nullopt;
    }
    // Without a usable lock the saved game is read, never changed: this run
    // saves nothing, so it cannot write over a game another run saves.
    SavedGameFile::Loaded loaded = file_.load(saving_);
    if (!loaded.report.empty()) report.push_back(loaded.report);
    if (!loaded.game) {
        if (loaded.report.empty()) report.push_back("kazoot: there is no saved game to resume; a new game starts.");
        return std::nullopt;
    }
    if (!saving_) report.push_back("kazoot: the saved game is resumed, but the moves of this run are not saved.");
    // The first save now replaces this file instead of setting it aside as a game from before.
    ours_ = true;
    return loaded.game;
}

// The first save of a new game keeps a saved game it finds from before.
void SavedGames::save(const std::function<void(SavedGame&)>& fill) {
    if (!saving_) return;
    if (!ours_) {
        ours_ = true;
        // discard leaves the removal to the background saver. If it were still pending, setAside
        // could keep the game just ended as if it were an older one.
        saver_->finish();  // the last game's removal first
        const std::string kept = file_.setAside("replaced");
        if (!kept.empty())
            later_.push_back("kazoot: a new game began, so the saved game from before was kept as " + kept + ".");
    }
    saver_->save(fill);
}

void SavedGames::discard() {
    // A new game that ends before its first save must not delete the saved game of an earlier run.
    if (!saving_ || !ours_) return;
    saver_->remove();
    ours_ = false;
}

void SavedGames::record(const std::string& historyLine) {
    // The lock plays no part here: a run that saves no games still adds to the history.
    if (history_.empty()) return;
    std::string problem;
    if (!appendHistoryLine(history_, historyLine, problem)) {
        later_.push_back("kazoot: the finished game could not be added to the history: " + problem + ".");
    }
}

// A saved game that waits is read once more, so a broken one is said now.
std::vector<std::string> SavedGames::atExit() {
    std::vector<std::string> lines = later_;
    if (saver_) {
        // This comes before the exists test, so a removal still under way is not taken for a
        // waiting game.
        const std::string problem = saver_->finish();
        if (!problem.empty()) lines.push_back("kazoot: the game could not be saved: " + problem + ".");
    }
    if (saving_ && file_.exists()) {
        SavedGameFile::Loaded loaded = file_.load();
        if (!loaded.report.empty()) lines.push_back(loaded.report);
        if (loaded.game) {
            lines.push_back("kazoot: a saved game waits in " + file_.path().string() +
                            "; kazoot --resume goes on with it.");
        }
    }
    return lines;
}

// Keep the last games only, however long the history.
int printHistory(const StoreFolders& folders) {
    std::deque<GameRecord> last;
    const int status = scanHistoryFile(folders, [&last](const GameRecord& record) {
        last.push_back(record);
        // If the limit were 3, the fourth record would push out the first, and five records would
        // leave the third to the fifth, in file order.
        if (last.size() > kHistoryGamesShown) last.pop_front();
    });
    // Tested before the empty case, so a history that cannot be read is not reported as having no
    // games.
    if (status != 0) return status;
    if (last.empty()) return printOut("No finished games yet.\n");
    return printOut(historyTable(std::vector<GameRecord>(last.begin(), last.end())));
}

int printStats(const StoreFolders& folders) {
    StatsCollector stats;
    const int status = scanHistoryFile(folders, [&stats](const GameRecord& record) { stats.add(record); });
    if (status != 0) return status;
    const std::vector<PlayerStats> players = stats.players();
    if (players.empty()) return printOut("No finished games yet.\n");
    return printOut(statsTable(players));
}

}  // namespace kazoot
