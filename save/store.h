#pragma once

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "console/file_descriptor.h"
#include "save/history.h"
#include "save/saved_game.h"

namespace kazoot {

// Where the game keeps its files: the saved game in the state folder
// ($XDG_STATE_HOME/kazoot, by default ~/.local/state/kazoot), the history of
// games in the data folder ($XDG_DATA_HOME/kazoot, by default
// ~/.local/share/kazoot). Empty paths when neither the variable nor HOME
// gives an absolute folder.
struct StoreFolders {
    std::filesystem::path state;
    std::filesystem::path data;
};

// The folders from the environment as `variable` reads it (getenv by default).
StoreFolders storeFolders(const std::function<const char*(const char*)>& variable);

// The saved game's file in the state folder and the lock beside it. The lock
// is an flock on a file of its own, held for as long as this object lives:
// the system lets it go when the process ends however it ends, so a crash
// leaves nothing behind that stops the next game.
class SavedGameFile {
public:
    explicit SavedGameFile(std::filesystem::path folder);
    ~SavedGameFile();
    SavedGameFile(const SavedGameFile&) = delete;
    SavedGameFile& operator=(const SavedGameFile&) = delete;

    // How taking the lock went.
    enum class Lock { held, heldByAnother, unavailable };
    // Make the folder and take the lock without waiting. `problem` gets a
    // few words when the folder or the lock file cannot be made.
    Lock lock(std::string& problem);

    // What the folder holds.
    struct Loaded {
        std::optional<SavedGame> game;  // a good saved game
        std::string report;             // one line for the player when a file was set aside or unreadable
    };
    // Read the saved game. A file that is not ours, from a later version or
    // damaged, or anything there that is no regular file, is renamed aside
    // (never deleted) and reported; without `setAsideBroken` it is only
    // reported, and nothing in the folder changes.
    Loaded load(bool setAsideBroken = true);

    // Whether a saved game file is there (good or not).
    bool exists() const;

    // Replace the saved game: a new file written whole and flushed to the
    // disk, then renamed over the old one, so a crash at any moment leaves
    // the old game or the new one. False, with `problem`, when it failed.
    bool write(const std::string& bytes, std::string& problem);

    // Set the saved game aside under a name that says why, stamped with the
    // time; the new name, or empty when nothing was there.
    std::string setAside(const std::string& why);

    // The game is over: its saved game goes.
    void remove();

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
    FileDescriptor lock_;  // the lock file, flocked while this copy plays
};

// Writes the saved game on a thread of its own, so that a move never waits
// for the disk's flush: the game hands over the bytes and goes on. The latest
// save asked for is the one written next (one asked for while another is
// being written waits; any in between are passed over), and a removal comes
// after the save before it. However the process ends, the file holds a whole
// saved game: the one before, or the one after.
class BackgroundSaver {
public:
    explicit BackgroundSaver(SavedGameFile& file);
    // Finishes what was asked, then stops the thread.
    ~BackgroundSaver();
    BackgroundSaver(const BackgroundSaver&) = delete;
    BackgroundSaver& operator=(const BackgroundSaver&) = delete;

    // The game `fill` writes (into the saver's own, under its lock) is
    // written as encodeSavedGame writes it.
    void save(const std::function<void(SavedGame&)>& fill);
    void remove();
    // Wait until everything asked is done; the first problem met since the
    // last call, or empty.
    std::string finish();

private:
    void run();

    SavedGameFile& file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // The save asked for and the one being written, swapped as the thread
    // takes one, so neither is made anew on every move.
    std::unique_ptr<SavedGame> pendingSave_ = std::make_unique<SavedGame>();
    std::unique_ptr<SavedGame> writing_ = std::make_unique<SavedGame>();
    bool hasPendingSave_ = false;
    bool pendingRemove_ = false;
    bool busy_ = false;
    bool stopping_ = false;
    std::string problem_;
    std::thread thread_;  // last: it starts once the rest is ready
};

// Append one line to the history file under an flock of the file, so two
// games finishing at once each add a whole line. A line left unfinished by a
// crash is closed first, so it costs only itself. False, with `problem`, when it failed.
bool appendHistoryLine(const std::filesystem::path& file, const std::string& line, std::string& problem);

// Read a history file through `onRecord`; nullopt, with `problem`, when it
// cannot be opened (a missing file reads as an empty history).
std::optional<HistoryScan> readHistoryFile(const std::filesystem::path& file,
                                           const std::function<void(const GameRecord&)>& onRecord,
                                           std::string& problem);

// The local date and time now, as history records keep it.
std::string localTimeNow();

}  // namespace kazoot
