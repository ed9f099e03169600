/*
 * Stores each room's seat token in a small file named by the room's code. Finding, keeping and
 * forgetting a token all check the code before it becomes a file name, then open the rooms folder
 * and reach the file relative to that descriptor rather than by a full path. Only keeping a token
 * makes folders. Nothing is cached between calls, so each one sees what is on disk at that moment.
 */
#include "hosts/remote/seat_tokens.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "console/file_descriptor.h"
#include "hosts/remote/room_link.h"

namespace kazoot {

namespace {

constexpr char kRoomsFolder[] = "rooms";
constexpr mode_t kFolderMode = 0700;  // the account's alone
constexpr mode_t kFileMode = 0600;
constexpr std::size_t kLongestFile = 64;  // a token and its newline, with room to spare

std::string reason() { return std::strerror(errno); }

}  // namespace

SeatTokens::SeatTokens(std::filesystem::path stateFolder) : stateFolder_(std::move(stateFolder)) {}

// The rooms folder opened (made first when `create`), never through a
// symbolic link; none, with `problem`, when it cannot be.
FileDescriptor SeatTokens::openRooms(bool create, std::string& problem) const {
    if (stateFolder_.empty()) {
        problem = "no state folder (neither XDG_STATE_HOME nor HOME is set)";
        return {};
    }
    if (create) {
        std::error_code error;
        std::filesystem::create_directories(stateFolder_, error);
        if (error) {
            problem = "cannot make " + stateFolder_.string() + ": " + error.message();
            return {};
        }
    }
    const FileDescriptor state(::open(stateFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!state.isOpen()) {
        problem = "cannot open " + stateFolder_.string() + ": " + reason();
        return {};
    }
    // EEXIST is the usual answer once a first token has been kept. Whether the thing already there
    // is a real folder is settled by the open below.
    if (create && ::mkdirat(state.get(), kRoomsFolder, kFolderMode) != 0 && errno != EEXIST) {
        problem = "cannot make " + (stateFolder_ / kRoomsFolder).string() + ": " + reason();
        return {};
    }
    FileDescriptor rooms(::openat(state.get(), kRoomsFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!rooms.isOpen()) {
        problem = "cannot open " + (stateFolder_ / kRoomsFolder).string() + ": " + reason();
        return {};
    }
    struct stat status {};
    // The owner is read from the open descriptor, not from the path, so the folder checked is the
    // very one the caller goes on to use.
    if (::fstat(rooms.get(), &status) != 0 || status.st_uid != ::geteuid()) {
        problem = (stateFolder_ / kRoomsFolder).string() + " is not this account's";
        return {};
    }
    return rooms;
}

std::optional<std::string> SeatTokens::find(const std::string& code) const {
    if (!isRoomCode(code)) return std::nullopt;
    std::string problem;
    const FileDescriptor rooms = openRooms(false, problem);
    if (!rooms.isOpen()) return std::nullopt;
    // O_NONBLOCK keeps the open from waiting on a named pipe that has no writer; the S_ISREG test
    // below then turns such a pipe away.
    const FileDescriptor file(::openat(rooms.get(), code.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen()) return std::nullopt;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        return std::nullopt;
    }
    char bytes[kLongestFile];
    const ssize_t got = ::read(file.get(), bytes, sizeof bytes);
    // An empty file reads as 0 bytes and counts as no token, just like a failed read.
    if (got <= 0) return std::nullopt;
    std::string token(bytes, static_cast<std::size_t>(got));
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
    // Tokens pass the same test as room codes, so a file with other contents is treated as if it
    // were absent.
    if (!isRoomCode(token)) return std::nullopt;
    return token;
}

bool SeatTokens::keep(const std::string& code, const std::string& token, std::string& problem) const {
    if (!isRoomCode(code) || !isRoomCode(token)) {
        problem = "not a room's code or seat token";
        return false;
    }
    const FileDescriptor rooms = openRooms(true, problem);
    if (!rooms.isOpen()) return false;
    // The new file sits in the same folder as the old one, so the rename stays within one file
    // system and replaces the token in a single step.
    const std::string fresh = code + ".new";
    const FileDescriptor file(
        ::openat(rooms.get(), fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kFileMode));
    if (!file.isOpen()) {
        problem = "cannot write " + (stateFolder_ / kRoomsFolder / fresh).string() + ": " + reason();
        return false;
    }
    // A file left by someone else's umask, or an older copy, is made the account's alone.
    const std::string line = token + "\n";
    // The order matters: the mode is narrowed before the secret is written, and the data is synced
    // before the rename gives it the room's name. The first step to fail stops the rest, so the
    // earlier token stays in place until the rename succeeds. A short write counts as a failure
    // too.
    if (::fchmod(file.get(), kFileMode) != 0 || ::write(file.get(), line.data(), line.size()) != ssize_t(line.size()) ||
        ::fsync(file.get()) != 0 || ::renameat(rooms.get(), fresh.c_str(), rooms.get(), code.c_str()) != 0) {
        problem = "cannot write " + (stateFolder_ / kRoomsFolder / code).string() + ": " + reason();
        ::unlinkat(rooms.get(), fresh.c_str(), 0);
        return false;
    }
    return true;
}

void SeatTokens::forget(const std::string& code) const {
    if (!isRoomCode(code)) return;
    std::string problem;
    // Opened without creating, so forgetting a token never makes folders; a missing folder or file
    // means there is nothing to forget.
    const FileDescriptor rooms = openRooms(false, problem);
    if (rooms.isOpen()) ::unlinkat(rooms.get(), code.c_str(), 0);
}

}  // namespace kazoot
