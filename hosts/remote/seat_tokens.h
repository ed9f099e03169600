#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "console/file_descriptor.h"

namespace kazoot {

// The seat tokens this account holds, one file per room in the state
// folder's rooms/ folder ($XDG_STATE_HOME/kazoot/rooms/CODE), so that
// `kazoot --join` with the same link takes the same seat back. A token is a
// secret: its file is the owner's alone (mode 0600, in a folder of mode
// 0700), is never followed through a symbolic link, and its name is the room
// code only once that is known to be one (isRoomCode).
class SeatTokens {
public:
    // `stateFolder` empty: nothing is kept, nothing found.
    explicit SeatTokens(std::filesystem::path stateFolder);

    // The token kept for room `code`, if a good one is there.
    std::optional<std::string> find(const std::string& code) const;

    // Keep `token` for room `code`, replacing the one before: written whole
    // to a new file, then renamed over the old. False, with a few words in
    // `problem`, when the folder or the file could not be made, or the code
    // or the token is not one.
    bool keep(const std::string& code, const std::string& token, std::string& problem) const;

    // Forget room `code`'s token.
    void forget(const std::string& code) const;

private:
    FileDescriptor openRooms(bool create, std::string& problem) const;

    std::filesystem::path stateFolder_;
};

}  // namespace kazoot
