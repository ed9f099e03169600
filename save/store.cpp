#include "save/store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

namespace kazoot {

namespace {

constexpr const char* kSavedGameName = "saved-game";
constexpr const char* kLockName = "lock";

// The system's words for the last error.
std::string lastError() { return std::strerror(errno); }

// The flags every open of the game's files takes: a symbolic link is never
// followed (it could lead out of the game's folders) and a FIFO or a device
// never waits for a peer (an open would hang the game).
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// Open one of the game's own files: a regular file only, never through a
// symbolic link, never waiting. None, with the reason in `why`, otherwise;
// errno is ENOENT when nothing is there.
FileDescriptor openOwnFile(const std::filesystem::path& path, int flags, std::string& why, mode_t mode = 0600) {
    FileDescriptor fd(::open(path.c_str(), flags | kOpenFlags, mode));
    if (!fd.isOpen()) {
        const int error = errno;
        struct stat info {};
        // ELOOP for a link; a FIFO opened for writing without a reader is ENXIO.
        if ((error == ELOOP || error == ENXIO) && ::lstat(path.c_str(), &info) == 0) {
            why = S_ISLNK(info.st_mode) ? "it is a symbolic link, which the game does not follow"
                                        : "it is not a regular file";
        } else {
            why = std::strerror(error);
        }
        errno = error;
        return fd;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        why = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
        fd.close();
        errno = EINVAL;
        return fd;
    }
    const int now = ::fcntl(fd.get(), F_GETFL);
    if (now >= 0) ::fcntl(fd.get(), F_SETFL, now & ~O_NONBLOCK);
    return fd;
}

// Write all of `bytes`, going on after partial writes and interruptions.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

// A folder from a variable that must hold an absolute path, else from HOME.
std::filesystem::path folderFrom(const std::function<const char*(const char*)>& variable, const char* name,
                                 const char* underHome) {
    const char* value = variable(name);
    if (value != nullptr && value[0] == '/') return std::filesystem::path(value) / "kazoot";
    const char* home = variable("HOME");
    if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / underHome / "kazoot";
    return {};
}

// Make a folder and its parents, for this user only where it is new.
bool makeFolder(const std::filesystem::path& folder, std::string& problem) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        problem = "cannot make " + folder.string() + ": " + error.message();
        return false;
    }
    return true;
}

// Today's date and time for a file name: 20261218-210533.
std::string stampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace

StoreFolders storeFolders(const std::function<const char*(const char*)>& variable) {
    return {folderFrom(variable, "XDG_STATE_HOME", ".local/state"),
            folderFrom(variable, "XDG_DATA_HOME", ".local/share")};
}

SavedGameFile::SavedGameFile(std::filesystem::path folder)
    : folder_(std::move(folder)),
      path_(folder_ / kSavedGameName) {}

SavedGameFile::~SavedGameFile() = default;

// An flock on the lock file, tried once.
SavedGameFile::Lock SavedGameFile::lock(std::string& problem) {
    if (folder_.empty()) {
        problem = "no folder for saved games (HOME is not set)";
        return Lock::unavailable;
    }
    if (!makeFolder(folder_, problem)) return Lock::unavailable;
    std::string why;
    FileDescriptor fd = openOwnFile(folder_ / kLockName, O_RDWR | O_CREAT, why);
    if (!fd.isOpen()) {
        problem = "cannot use the lock " + (folder_ / kLockName).string() + ": " + why;
        return Lock::unavailable;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        problem =
            busy ? "another Kazoot is playing" : "cannot lock " + (folder_ / kLockName).string() + ": " + lastError();
        return busy ? Lock::heldByAnother : Lock::unavailable;
    }
    lock_ = std::move(fd);
    return Lock::held;
}

bool SavedGameFile::exists() const {
    struct stat info {};
    return !path_.empty() && ::lstat(path_.c_str(), &info) == 0;
}

// Read at most a little more than a saved game can hold, then judge it.
SavedGameFile::Loaded SavedGameFile::load(bool setAsideBroken) {
    Loaded loaded;
    std::string why;
    FileDescriptor fd = openOwnFile(path_, O_RDONLY, why);
    if (fd.get() < 0) {
        if (errno == ENOENT) return loaded;
        struct stat info {};
        if (setAsideBroken && ::lstat(path_.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            // A link, a FIFO, a folder: no saved game, but kept as it is under another name.
            const std::string kept = setAside("not-a-file");
            loaded.report = "kazoot: the saved game " + path_.string() + " could not be used (" + why + "); kept as " +
                            kept + ", and a new game starts.";
        } else {
            loaded.report = "kazoot: cannot read the saved game " + path_.string() + ": " + why;
        }
        return loaded;
    }
    std::string bytes;
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            loaded.report = "kazoot: cannot read the saved game " + path_.string() + ": " + lastError();
            return loaded;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > kSavedGameMaxBytes) break;  // far too large: no need to read the rest
    }
    fd.close();
    SavedGameRead read = decodeSavedGame(bytes);
    if (read.problem == SavedGameProblem::none) {
        loaded.game = std::move(read.game);
        return loaded;
    }
    if (!setAsideBroken) {
        loaded.report = "kazoot: the saved game " + path_.string() + " could not be used (" + read.detail + ").";
        return loaded;
    }
    const char* kind = read.problem == SavedGameProblem::foreign        ? "foreign"
                       : read.problem == SavedGameProblem::laterVersion ? "later-version"
                                                                        : "damaged";
    const std::string kept = setAside(kind);
    loaded.report = "kazoot: the saved game " + path_.string() + " could not be used (" + read.detail + "); kept as " +
                    kept + ", and a new game starts.";
    return loaded;
}

// Written beside the old one, flushed, renamed over it.
bool SavedGameFile::write(const std::string& bytes, std::string& problem) {
    const std::filesystem::path fresh = folder_ / (std::string(kSavedGameName) + ".new");
    struct stat info {};
    if (::lstat(fresh.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        // Not a file the game left (a link, a FIFO...): moved out of the way, never written through.
        const std::string aside = fresh.string() + ".not-a-file-" + stampNow();
        if (::rename(fresh.c_str(), aside.c_str()) != 0) {
            problem = "cannot write " + fresh.string() + ": it is not a regular file and cannot be moved aside";
            return false;
        }
    }
    std::string why;
    FileDescriptor fd = openOwnFile(fresh, O_WRONLY | O_CREAT | O_TRUNC, why);
    if (fd.get() < 0) {
        problem = "cannot write " + fresh.string() + ": " + why;
        return false;
    }
    // One flush a move: the data must be on the disk before the rename makes
    // it the saved game. The rename itself is left to the file system's
    // ordering; at worst a power cut brings back the game one move earlier.
    if (!writeAll(fd.get(), bytes) || ::fdatasync(fd.get()) != 0 || !fd.close()) {
        problem = "cannot write " + fresh.string() + ": " + lastError();
        ::unlink(fresh.c_str());
        return false;
    }
    if (::rename(fresh.c_str(), path_.c_str()) != 0) {
        problem = "cannot replace " + path_.string() + ": " + lastError();
        ::unlink(fresh.c_str());
        return false;
    }
    return true;
}

// saved-game.<why>-<date>-<time>, numbered on when that name is taken.
std::string SavedGameFile::setAside(const std::string& why) {
    if (!exists()) return {};
    const std::string base = path_.string() + "." + why + "-" + stampNow();
    std::string name = base;
    struct stat info {};
    for (int n = 2; ::lstat(name.c_str(), &info) == 0; ++n) name = base + "-" + std::to_string(n);
    if (::rename(path_.c_str(), name.c_str()) != 0)
        return path_.string() + " (it could not be renamed: " + lastError() + ")";
    return name;
}

void SavedGameFile::remove() {
    if (!path_.empty()) ::unlink(path_.c_str());
}

BackgroundSaver::BackgroundSaver(SavedGameFile& file) : file_(file), thread_([this] { run(); }) {}

BackgroundSaver::~BackgroundSaver() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void BackgroundSaver::save(const std::function<void(SavedGame&)>& fill) {
    {
        std::lock_guard lock(mutex_);
        fill(*pendingSave_);
        hasPendingSave_ = true;
        pendingRemove_ = false;
    }
    changed_.notify_all();
}

void BackgroundSaver::remove() {
    {
        std::lock_guard lock(mutex_);
        hasPendingSave_ = false;
        pendingRemove_ = true;
    }
    changed_.notify_all();
}

std::string BackgroundSaver::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_ && !hasPendingSave_ && !pendingRemove_; });
    return std::exchange(problem_, {});
}

// Take the next thing asked, do it without the lock, until asked to stop
// with nothing left.
void BackgroundSaver::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || hasPendingSave_ || pendingRemove_; });
        if (!hasPendingSave_ && !pendingRemove_) return;  // stopping, all done
        const bool saving = std::exchange(hasPendingSave_, false);
        if (saving) std::swap(pendingSave_, writing_);
        const bool removing = std::exchange(pendingRemove_, false);
        busy_ = true;
        lock.unlock();
        std::string problem;
        if (saving) file_.write(encodeSavedGame(*writing_), problem);
        if (removing) file_.remove();
        lock.lock();
        busy_ = false;
        if (problem_.empty()) problem_ = problem;
        changed_.notify_all();
    }
}

// Under the file's own flock: close a torn last line, add the new one whole, flush.
bool appendHistoryLine(const std::filesystem::path& file, const std::string& line, std::string& problem) {
    if (!makeFolder(file.parent_path(), problem)) return false;
    std::string why;
    FileDescriptor fd = openOwnFile(file, O_RDWR | O_APPEND | O_CREAT, why, 0644);
    if (fd.get() < 0) {
        problem = "cannot add to " + file.string() + ": " + why;
        return false;
    }
    if (::flock(fd.get(), LOCK_EX) != 0) {
        problem = "cannot add to " + file.string() + ": " + lastError();
        return false;
    }
    std::string text = line + "\n";
    struct stat info {};
    if (::fstat(fd.get(), &info) == 0 && info.st_size > 0) {
        char last = '\n';
        if (::pread(fd.get(), &last, 1, info.st_size - 1) == 1 && last != '\n') text.insert(0, "\n");
    }
    if (!writeAll(fd.get(), text) || ::fdatasync(fd.get()) != 0 || !fd.close()) {
        problem = "cannot add to " + file.string() + ": " + lastError();
        return false;
    }
    return true;
}

// Read in blocks under a shared flock, so a line being added is never read half.
std::optional<HistoryScan> readHistoryFile(const std::filesystem::path& file,
                                           const std::function<void(const GameRecord&)>& onRecord,
                                           std::string& problem) {
    std::string why;
    FileDescriptor fd = openOwnFile(file, O_RDONLY, why);
    if (fd.get() < 0) {
        if (errno == ENOENT) return HistoryScan{};
        problem = "cannot read " + file.string() + ": " + why;
        return std::nullopt;
    }
    ::flock(fd.get(), LOCK_SH);
    bool failed = false;
    const HistoryScan scan = scanHistory(
        [&](char* buffer, std::size_t size) -> std::size_t {
            for (;;) {
                const ssize_t got = ::read(fd.get(), buffer, size);
                if (got >= 0) return static_cast<std::size_t>(got);
                if (errno == EINTR) continue;
                failed = true;
                return 0;
            }
        },
        onRecord);
    if (failed) {
        problem = "cannot read " + file.string() + ": " + lastError();
        return std::nullopt;
    }
    return scan;
}

// ISO 8601 with the offset from UTC: 2026-12-18T21:05:33+01:00.
std::string localTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    std::string stamp = text;
    if (stamp.size() >= 5) stamp.insert(stamp.size() - 2, ":");  // +0100 -> +01:00
    return stamp;
}

}  // namespace kazoot
