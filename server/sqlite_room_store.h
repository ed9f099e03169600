#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "server/room_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kazoot::server {

// The rooms in an SQLite database in the state folder (rooms.sqlite3), in
// WAL mode: a save is one short transaction that a killed process never
// leaves half done. One server a folder: a lock file beside the database
// keeps a second one out.
class SqliteRoomStore : public RoomStore {
public:
    // Open (or make) the folder, the lock and the database. Throws
    // std::runtime_error saying what failed, for the person starting the server.
    explicit SqliteRoomStore(const std::filesystem::path& folder);
    ~SqliteRoomStore() override;

    std::vector<StoredRoom> loadAll() override;
    void save(const StoredRoom& room) override;
    void recordFinished(const std::string& code, const std::string& historyLine) override;
    void remove(const std::string& code) override;
    void together(const std::function<void()>& changes) override;

    // The history lines kept for a room, oldest first.
    std::vector<std::string> history(const std::string& code);

private:
    void closeAll();
    void execute(const char* sql);
    sqlite3_stmt* prepare(const char* sql);
    [[noreturn]] void fail(const std::string& what);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* save_ = nullptr;
    sqlite3_stmt* record_ = nullptr;
    sqlite3_stmt* removeRoom_ = nullptr;
    sqlite3_stmt* removeHistory_ = nullptr;
    int lockFd_ = -1;
    bool inTransaction_ = false;
};

// A room's members as one line of text ("digest seat owner" for each,
// separated by ';'), and back; malformed entries are skipped.
std::string encodeMembers(const std::vector<StoredMember>& members);
std::vector<StoredMember> decodeMembers(const std::string& text);

}  // namespace kazoot::server
