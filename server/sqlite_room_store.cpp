/*
 * Keeps rooms and the lines of their finished games in two SQLite tables, and holds a file lock on
 * the folder for as long as the store lives. Construction takes the lock, opens the database,
 * makes the tables and prepares the write statements, in that order, since each step rests on the
 * one before. Writes reuse those statements, while the two reads prepare and finalize their own. A
 * failed write throws std::runtime_error, and together joins several writes into one transaction.
 * Members travel as a single string, written by encodeMembers and read back by decodeMembers.
 */
#include "server/sqlite_room_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace kazoot::server {

namespace {

// Statements reset after each use, whatever happens.
class Reset {
public:
    explicit Reset(sqlite3_stmt* statement) : statement_(statement) {}
    ~Reset() {
        // SQLite refuses new bindings on a statement that has been stepped but not reset, so
        // without this the next save or remove could not bind its values.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Reset(const Reset&) = delete;
    Reset& operator=(const Reset&) = delete;

private:
    sqlite3_stmt* statement_;
};

// The size is passed, so the text need not end at a zero byte, and SQLITE_TRANSIENT has SQLite
// copy it at once: save can pass the temporary from encodeMembers. Indexes count from 1 here, but
// from 0 in columnText.
void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string columnText(sqlite3_stmt* statement, int column) {
    // Asked for before the byte count, because this call may convert the value and so change its
    // length. An SQL NULL gives a null pointer, read as an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string{};
}

}  // namespace

SqliteRoomStore::SqliteRoomStore(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw std::runtime_error("cannot make the state folder " + folder.string() + ": " + error.message());
    const std::filesystem::path lockPath = folder / "rooms.lock";
    // O_CLOEXEC matters because the lock belongs to the open file: a program started from this
    // process would otherwise inherit the descriptor and could keep the folder locked after the
    // server ends.
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        throw std::runtime_error("cannot use the state folder " + folder.string() + ": " + std::strerror(errno));
    }
    // LOCK_NB makes a second server fail at once instead of waiting for the first to end. The lock
    // goes with the descriptor, so a killed server leaves the file behind but not the lock.
    if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd_);
        lockFd_ = -1;
        throw std::runtime_error("another kazoot-server uses the state folder " + folder.string());
    }
    const std::filesystem::path path = folder / "rooms.sqlite3";
    // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must never use
    // this store at the same time.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still hands back a connection, which holds the reason and must be
        // closed. The reason is copied first, as closing frees it.
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        ::close(lockFd_);
        throw std::runtime_error("cannot open " + path.string() + ": " + why);
    }
    try {
        execute("PRAGMA journal_mode=WAL");
        // A commit reaches the operating system before save returns; a killed
        // process loses nothing (only a power cut may lose the last moves).
        execute("PRAGMA synchronous=NORMAL");
        execute(
            "CREATE TABLE IF NOT EXISTS rooms (code TEXT PRIMARY KEY, watch TEXT NOT NULL, members TEXT NOT NULL, "
            "game TEXT NOT NULL, empty_since INTEGER NOT NULL)");
        // A new id is one above the largest in the table, so ordering by id gives the order of
        // recording, even after another room's lines were removed.
        execute("CREATE TABLE IF NOT EXISTS history (id INTEGER PRIMARY KEY, room TEXT NOT NULL, line TEXT NOT NULL)");
        execute("CREATE INDEX IF NOT EXISTS history_room ON history (room)");
        // Prepared only now, because preparing looks up the tables, which on a first start have
        // just been made.
        save_ = prepare(
            "INSERT OR REPLACE INTO rooms (code, watch, members, game, empty_since) VALUES (?1, ?2, ?3, ?4, ?5)");
        record_ = prepare("INSERT INTO history (room, line) VALUES (?1, ?2)");
        removeRoom_ = prepare("DELETE FROM rooms WHERE code = ?1");
        removeHistory_ = prepare("DELETE FROM history WHERE room = ?1");
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the statements,
        // the database and the lock are let go here.
        closeAll();
        throw;
    }
}

SqliteRoomStore::~SqliteRoomStore() { closeAll(); }

void SqliteRoomStore::closeAll() {
    // Statements go before the connection, since sqlite3_close refuses while one is left.
    // Finalizing a null one does nothing, so this also works when construction stopped halfway.
    // The lock goes last, so another server cannot enter while the database is still open.
    for (sqlite3_stmt** statement : {&save_, &record_, &removeRoom_, &removeHistory_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

// Reads the connection's latest error, so call it right after the call that failed. The callers'
// Reset objects run only once the message is built.
void SqliteRoomStore::fail(const std::string& what) {
    throw std::runtime_error("the room database: " + what + ": " + sqlite3_errmsg(db_));
}

void SqliteRoomStore::execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string why = message ? message : "failed";
        sqlite3_free(message);
        throw std::runtime_error(std::string("the room database: ") + why);
    }
}

sqlite3_stmt* SqliteRoomStore::prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) fail("prepare");
    return statement;
}

std::vector<StoredRoom> SqliteRoomStore::loadAll() {
    sqlite3_stmt* statement = prepare("SELECT code, watch, members, game, empty_since FROM rooms");
    std::vector<StoredRoom> rooms;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        StoredRoom room;
        room.code = columnText(statement, 0);
        room.watchCode = columnText(statement, 1);
        room.members = decodeMembers(columnText(statement, 2));
        room.savedGame = columnText(statement, 3);
        room.emptySince = sqlite3_column_int64(statement, 4);
        rooms.push_back(std::move(room));
    }
    // Finalized before the check, so that the statement is not left behind when fail throws; step
    // still tells a finished read from a broken one.
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE) fail("read the rooms");
    return rooms;
}

void SqliteRoomStore::save(const StoredRoom& room) {
    // Outside together this one statement is its own transaction. A row with the same code is
    // replaced whole, so the room must carry all its fields.
    const Reset reset(save_);
    bindText(save_, 1, room.code);
    bindText(save_, 2, room.watchCode);
    bindText(save_, 3, encodeMembers(room.members));
    bindText(save_, 4, room.savedGame);
    sqlite3_bind_int64(save_, 5, room.emptySince);
    if (sqlite3_step(save_) != SQLITE_DONE) fail("save a room");
}

void SqliteRoomStore::recordFinished(const std::string& code, const std::string& historyLine) {
    const Reset reset(record_);
    bindText(record_, 1, code);
    bindText(record_, 2, historyLine);
    if (sqlite3_step(record_) != SQLITE_DONE) fail("record a finished game");
}

void SqliteRoomStore::remove(const std::string& code) {
    // One transaction for both tables, so a failure at the second delete also brings the room's
    // row back.
    together([&] {
        for (sqlite3_stmt* statement : {removeRoom_, removeHistory_}) {
            const Reset reset(statement);
            bindText(statement, 1, code);
            if (sqlite3_step(statement) != SQLITE_DONE) fail("remove a room");
        }
    });
}

void SqliteRoomStore::together(const std::function<void()>& changes) {
    // A nested call, such as remove inside a larger group, joins the open transaction, as SQLite
    // does not nest BEGIN. Its exception passes on to the outermost call, which rolls everything
    // back.
    if (inTransaction_) return changes();
    execute("BEGIN");
    inTransaction_ = true;
    try {
        changes();
    } catch (...) {
        inTransaction_ = false;
        // The result is ignored, so that the caller gets the exception that stopped the changes
        // and not one about the rollback.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    inTransaction_ = false;
    execute("COMMIT");
}

std::vector<std::string> SqliteRoomStore::history(const std::string& code) {
    sqlite3_stmt* statement = prepare("SELECT line FROM history WHERE room = ?1 ORDER BY id");
    bindText(statement, 1, code);
    std::vector<std::string> lines;
    while (sqlite3_step(statement) == SQLITE_ROW) lines.push_back(columnText(statement, 0));
    sqlite3_finalize(statement);
    return lines;
}

// Members "ab" in seat 2, an owner, and "cd" in seat -1, not one, give "ab 2 1;cd -1 0". Nothing
// is escaped, so a digest must hold no space and no ';'.
std::string encodeMembers(const std::vector<StoredMember>& members) {
    std::string text;
    for (const StoredMember& member : members) {
        if (!text.empty()) text += ';';
        text += member.digest + ' ' + std::to_string(member.seat) + ' ' + (member.owner ? '1' : '0');
    }
    return text;
}

std::vector<StoredMember> decodeMembers(const std::string& text) {
    std::vector<StoredMember> members;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(';', at);
        if (end == std::string::npos) end = text.size();
        const std::string entry = text.substr(at, end - at);
        // Moved on before the checks below, so a skipped entry cannot hold the loop. In "ab 2 1;cd
        // -1 0" the first entry ends at 6 and the next starts at 7; the last ends at 14, and 15
        // ends the loop.
        at = end + 1;
        const std::size_t first = entry.find(' ');
        // Without a first space the search is not repeated, as npos + 1 wraps to 0 and would start
        // over.
        const std::size_t second = first == std::string::npos ? first : entry.find(' ', first + 1);
        if (second == std::string::npos || first == 0) continue;
        StoredMember member;
        member.digest = entry.substr(0, first);
        const char* seatStart = entry.data() + first + 1;
        const char* seatEnd = entry.data() + second;
        // The number must reach up to the second space, so "2x" is skipped, as is any seat below
        // -1.
        if (std::from_chars(seatStart, seatEnd, member.seat).ptr != seatEnd || member.seat < -1) continue;
        member.owner = entry.substr(second + 1) == "1";
        members.push_back(std::move(member));
    }
    return members;
}

}  // namespace kazoot::server
