#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "save/game_recorder.h"
#include "save/store.h"

namespace kazoot {

// The record of games on this machine for one run of the program: the saved
// game in the state folder, under its lock, and the history in the data
// folder. Nothing it meets stops the game: what went wrong is said in one
// line each, before the game or after it.
class SavedGames : public GameStore {
public:
    explicit SavedGames(const StoreFolders& folders);

    // Take the lock. When another program holds it, or the folder cannot be
    // made, the games of this run are not saved, and the line that says so
    // is added to `report`.
    void open(std::vector<std::string>& report);

    // The saved game to go on with; nullopt, with a line in `report`, when
    // there is none, another program plays it, or it could not be read (that
    // file is set aside). Without a usable lock it is read but never changed.
    std::optional<SavedGame> forResume(std::vector<std::string>& report);

    void save(const std::function<void(SavedGame&)>& fill) override;
    void discard() override;
    void record(const std::string& historyLine) override;

    // The lines for the end of the program, once every save asked for is on
    // the disk: what could not be saved, and whether a saved game waits with
    // how to go on with it.
    std::vector<std::string> atExit();

    // Whether the games of this run are saved.
    bool saving() const { return saving_; }

private:
    SavedGameFile file_;
    std::unique_ptr<BackgroundSaver> saver_;  // once the lock is held
    std::filesystem::path history_;
    bool saving_ = false;
    bool anotherPlays_ = false;  // another program holds the lock
    bool ours_ = false;          // the saved game on disk is the game this run plays
    std::vector<std::string> later_;
};

// `kazoot --history`: the last games of the history as a table on standard
// output; problems on standard error. The exit status.
int printHistory(const StoreFolders& folders);

// `kazoot --stats`: each player name's record as a table. The exit status.
int printStats(const StoreFolders& folders);

}  // namespace kazoot
