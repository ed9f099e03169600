/*
 * Checks the server's building blocks directly, without starting a server: message decoding, JSON
 * text, screen frames, codes, site files, HTTP headers, options, the SQLite store and the writer
 * thread in front of a store. Most tests run a table of inputs through one function and name the
 * failing row in the message. The file and store tests work on real files in a TempFolder, and the
 * writer test swaps in a store that only logs its calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "server/codes.h"
#include "server/http_files.h"
#include "server/messages.h"
#include "server/options.h"
#include "server/room_writer.h"
#include "server/screen_frames.h"
#include "server/sqlite_room_store.h"
#include "tests/server/server_harness.h"

namespace kazoot::server {
namespace {

TEST(DeviceMessages, EachKindIsReadWithItsFieldsAndAnythingElseIsAProblem) {
    // The kind is compared only for rows marked good; in the others the empty braces merely fill
    // the field.
    struct Case {
        const char* text;
        bool good;
        DeviceKind kind;
    };
    const std::vector<Case> cases{
        {R"({"t":"open"})", true, DeviceKind::open},
        {R"( { "t" : "full" } )", true, DeviceKind::full},
        {R"({"t":"release"})", true, DeviceKind::release},
        {R"({"t":"join","room":"abc"})", true, DeviceKind::join},
        {R"({"t":"join","room":"abc","token":null})", true, DeviceKind::join},
        {R"({"t":"join","room":"abc","token":"def"})", true, DeviceKind::join},
        {R"({"t":"watch","watch":"abc"})", true, DeviceKind::watch},
        {R"({"t":"claim","seat":3})", true, DeviceKind::claim},
        {R"({"t":"key","x":1,"c":72})", true, DeviceKind::key},
        {R"({"t":"key","x":0,"c":255.0})", true, DeviceKind::key},
        {R"({"t":"key","x":0,"c":256})", false, {}},
        {R"({"t":"key","x":2,"c":13})", false, {}},
        {R"({"t":"key","x":0,"c":13.5})", false, {}},
        {R"({"t":"key","x":0,"c":"13"})", false, {}},
        {R"({"t":"key","x":0})", false, {}},
        {R"({"t":"claim","seat":-1})", false, {}},
        {R"({"t":"join"})", false, {}},
        {R"({"t":"watch","watch":5})", false, {}},
        {R"({"t":"dance"})", false, {}},
        {R"({"kind":"open"})", false, {}},
        {R"({"t":"open","t":"open"})", false, {}},
        {R"({"t":"open","x":{}})", false, {}},
        {R"({"t":"open","x":[1]})", false, {}},
        {R"({"t":"open"} x)", false, {}},
        {R"({"t":"open")", false, {}},
        {R"({"t":"op\u0065n"})", true, DeviceKind::open},
        {R"({"t":"open","n":"\ud800"})", false, {}},
        {R"(["open"])", false, {}},
        {"", false, {}},
        {"{\"t\":\"open\",\"n\":\"a\nb\"}", false, {}},
        {R"({"t":"open","n":01})", false, {}},
    };
    for (const Case& c : cases) {
        const DecodedMessage decoded = decodeDeviceMessage(c.text);
        EXPECT_EQ(decoded.message.has_value(), c.good) << c.text << ": " << decoded.problem;
        // A failed expectation above does not end the loop, so the message is tested again before
        // it is dereferenced.
        if (c.good && decoded.message) {
            EXPECT_EQ(decoded.message->kind, c.kind) << c.text;
        }
        // A refusal must come with a reason, not just without a message.
        if (!c.good) {
            EXPECT_FALSE(decoded.problem.empty()) << c.text;
        }
    }
    const DecodedMessage key = decodeDeviceMessage(R"({"t":"key","x":1,"c":72})");
    // x of 1 becomes true, the mark of an extended key, and c becomes its scan code.
    EXPECT_EQ(key.message->key, (HostKey{true, 72}));
    const DecodedMessage join = decodeDeviceMessage(R"({"t":"join","room":"abc","token":"def"})");
    EXPECT_EQ(join.message->room, "abc");
    EXPECT_EQ(join.message->token, "def");
    EXPECT_FALSE(decodeDeviceMessage(std::string(R"({"t":"join","room":")") + std::string(65, 'a') + "\"}").message)
        << "a code field longer than any code";
    // Leading blanks are valid JSON, so the length of 5012 characters is the only ground for
    // refusing this one.
    EXPECT_FALSE(decodeDeviceMessage(std::string(5000, ' ') + R"({"t":"open"})").message) << "over the size limit";
}

TEST(DeviceMessages, TextsGoOutAsJsonWithTheGlyphsTheyShow) {
    EXPECT_EQ(jsonText("Ann"), "\"Ann\"");
    EXPECT_EQ(jsonText("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(jsonText("\x81"), "\"\\u00fc\"") << "code page 437's u-umlaut";
    EXPECT_EQ(jsonText("\x01"), "\"\\u263a\"") << "the smiling face";
    // jsonBytes maps each byte to the code point of the same number: 0xC9 stays U+00C9, where code
    // page 437 would show a box-drawing corner.
    EXPECT_EQ(jsonBytes("A\x0d\x0a\xc9"), "\"A\\u000d\\u000a\\u00c9\"") << "the printer's bytes as they are";
}

TEST(ScreenFrames, ChangesPaintTheLastScreenIntoTheNewOne) {
    CellGrid before{};
    // The low byte is the character and the high byte its attribute. Running through the alphabet
    // makes neighbouring cells differ, so a cell painted one place off is noticed.
    for (int k = 0; k < kCellCount; ++k) before[k] = static_cast<Cell>(0x0700 | ('a' + k % 26));
    struct Case {
        const char* name;
        std::vector<int> changed;
    };
    const std::vector<Case> cases{
        {"nothing", {}},
        {"the first cell", {0}},
        {"the last cell", {kCellCount - 1}},
        {"two cells close together, one run", {10, 12}},
        {"two cells far apart", {10, 1500}},
        {"a whole row",
         [] {
             std::vector<int> row;
             for (int k = 80; k < 160; ++k) row.push_back(k);
             return row;
         }()},
    };
    for (const Case& c : cases) {
        CellGrid after = before;
        // An upper-case A in another colour differs from every cell of the old screen, so each
        // listed cell really changes.
        for (const int k : c.changed) after[k] = 0x1F41;
        const std::string frame = changesFrame(before, after);
        // Two equal screens give an empty string, meaning there is nothing to send.
        if (c.changed.empty()) {
            EXPECT_TRUE(frame.empty()) << c.name;
            continue;
        }
        CellGrid painted = before;
        ASSERT_TRUE(applyScreenFrame(frame, painted)) << c.name;
        EXPECT_EQ(painted, after) << c.name;
        // The bound is 1 byte for the kind, 4 for each possible run and 2 for each cell from the
        // first change to the last. For cells 10 and 12 that is 1 + 8 + 6 = 15; a single run over
        // three cells needs 1 + 4 + 6 = 11.
        EXPECT_LE(frame.size(), 1 + 4 * c.changed.size() + 2 * (c.changed.back() - c.changed.front() + 1)) << c.name;
    }
    CellGrid whole{};
    // Starting from a zeroed grid shows that a whole screen does not depend on what was painted
    // before.
    ASSERT_TRUE(applyScreenFrame(wholeScreenFrame(before), whole));
    EXPECT_EQ(whole, before);
    // One byte for the kind and two for each of the 2000 cells.
    EXPECT_EQ(wholeScreenFrame(before).size(), 4001u);
    CellGrid two = before;
    two[10] = 1;
    two[1500] = 2;
    // This comes to 13 bytes. Bridging the gap in a single run would carry 1491 cells instead.
    EXPECT_EQ(changesFrame(before, two).size(), 1u + 2 * (4 + 2)) << "two runs of one cell each";
}

TEST(Codes, AreTwentySixCharactersOfBase32AndNeverRepeat) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string code = newCode();
        EXPECT_TRUE(looksLikeCode(code)) << code;
        seen.insert(code);
    }
    EXPECT_EQ(seen.size(), 1000u);
    EXPECT_FALSE(looksLikeCode("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // This has the right length of 26, so it is the digit 1, which base32 does not use, that rules
    // it out.
    EXPECT_FALSE(looksLikeCode("abcdefghijklmnopqrstuvwxy1"));
    EXPECT_FALSE(looksLikeCode("abc"));
    const std::string token = newCode();
    EXPECT_TRUE(sameDigest(tokenDigest(token), tokenDigest(token)));
    EXPECT_FALSE(sameDigest(tokenDigest(token), tokenDigest(newCode())));
    // The digest must not contain the token it was made from.
    EXPECT_EQ(tokenDigest(token).find(token), std::string::npos);
    // A plain comparison would call two empty strings equal, so this case needs its own rule.
    EXPECT_FALSE(sameDigest("", "")) << "an empty digest matches nothing";
}

// A site folder with a page, a compressed copy, a subfolder and a link out.
class SiteFolder : public ::testing::Test {
protected:
    void SetUp() override {
        site = folder.path() / "site";
        std::filesystem::create_directories(site / "sub");
        // Each file holds its own name as its content, and one name has a blank in it to try
        // percent decoding.
        for (const char* name : {"index.html", "index.html.br", "kazoot.wasm", "sub/index.html", "a b.js"}) {
            std::ofstream(site / name) << name;
        }
        std::ofstream(folder.path() / "secret.txt") << "secret";
        // Three links lead out of the site: one to a file, one to the parent folder, and one
        // posing as the compressed copy of a page file.
        std::filesystem::create_symlink(folder.path() / "secret.txt", site / "out.txt");
        std::filesystem::create_symlink(folder.path(), site / "up");
        std::filesystem::create_symlink(folder.path() / "secret.txt", site / "kazoot.wasm.gz");
    }
    test::TempFolder folder;
    std::filesystem::path site;
};

TEST_F(SiteFolder, GivesOutTheFilesInsideItAndNothingElse) {
    struct Case {
        const char* target;
        const char* file;  // nullptr: refused
    };
    // The query is cut off, and a folder stands for its index.html. Any step upwards is refused,
    // even /sub/../index.html, which would end inside the site. Encoded dots, zero bytes and
    // backslashes are refused as well, as are a broken escape and a target without its leading
    // slash.
    const std::vector<Case> cases{
        {"/", "index.html"},
        {"/?room=abc", "index.html"},
        {"/index.html", "index.html"},
        {"/sub/", "sub/index.html"},
        {"/sub", "sub/index.html"},
        {"/a%20b.js", "a b.js"},
        {"/kazoot.wasm", "kazoot.wasm"},
        {"/missing.js", nullptr},
        {"/../secret.txt", nullptr},
        {"/sub/../index.html", nullptr},
        {"/%2e%2e/secret.txt", nullptr},
        {"/out.txt", nullptr},
        {"/up/secret.txt", nullptr},
        {"/index.html%00.png", nullptr},
        {"/sub%5c..%5csecret.txt", nullptr},
        {"/%zz", nullptr},
        {"index.html", nullptr},
    };
    // siteFile answers with the resolved path, and the temporary folder may itself be reached
    // through a link, so the expected paths are built from the resolved root.
    const std::filesystem::path real = std::filesystem::canonical(site);
    for (const Case& c : cases) {
        const std::optional<std::filesystem::path> file = siteFile(site, c.target);
        if (c.file == nullptr) {
            // The text after << is evaluated only when the expectation fails, and then the
            // optional does hold a path.
            EXPECT_FALSE(file) << c.target << " gave " << file->string();
        } else {
            ASSERT_TRUE(file) << c.target;
            EXPECT_EQ(*file, real / c.file) << c.target;
        }
    }
    EXPECT_TRUE(siteSibling(site, real / "index.html", ".br"));
    EXPECT_FALSE(siteSibling(site, real / "kazoot.wasm", ".gz")) << "a compressed copy that links out";
    EXPECT_EQ(mediaType("kazoot.wasm"), "application/wasm");
    // The ending is compared without regard to case.
    EXPECT_EQ(mediaType("INDEX.HTML"), "text/html; charset=utf-8");
}

TEST(HttpHeaders, AcceptEncodingAndOriginsAreReadAsBrowsersWriteThem) {
    struct Accept {
        const char* header;
        const char* coding;
        bool accepted;
    };
    // A weight of 0, however many decimals it has, turns a coding down, while any other listed
    // weight accepts it. The star stands for every coding not named, and an empty header accepts
    // none.
    for (const Accept& c : std::vector<Accept>{{"gzip, deflate, br", "br", true},
                                               {"gzip, deflate, br", "gzip", true},
                                               {"gzip;q=0, br;q=1.0", "gzip", false},
                                               {"gzip; q=0.000", "gzip", false},
                                               {"gzip;q=0.5", "gzip", true},
                                               {"*", "br", true},
                                               {"", "gzip", false},
                                               {"identity", "br", false},
                                               {"BR", "br", true}}) {
        EXPECT_EQ(acceptsEncoding(c.header, c.coding), c.accepted) << c.header << " / " << c.coding;
    }
    struct Origin {
        const char* origin;
        const char* host;
        bool own;
    };
    for (const Origin& c : std::vector<Origin>{{"http://127.0.0.1:8000", "127.0.0.1:8000", true},
                                               {"http://LOCALHOST:8000/", "localhost:8000", true},
                                               {"https://example.org", "example.org", true},
                                               {"https://example.org:443", "example.org", true},
                                               {"https://example.org", "example.org:443", true},
                                               {"http://127.0.0.1:8001", "127.0.0.1:8000", false},
                                               {"http://evil.example", "127.0.0.1:8000", false},
                                               {"http://127.0.0.1:8000.evil.example", "127.0.0.1:8000", false},
                                               {"null", "127.0.0.1:8000", false},
                                               {"file://", "127.0.0.1:8000", false}}) {
        EXPECT_EQ(ownOrigin(c.origin, c.host), c.own) << c.origin << " / " << c.host;
    }
}

TEST(ServerOptions, AreReadWithClearErrors) {
    const auto parse = [](std::vector<std::string> arguments) {
        // The parser expects the program's name first, as in argv, so the rows can leave it out.
        arguments.insert(arguments.begin(), "kazoot-server");
        return parseServerOptions(arguments);
    };
    const ParsedServerOptions all =
        parse({"--listen", "[::1]:9000", "--state=/tmp/s", "--stand-in", "2.5", "--stand-in-player", "easy",
               "--idle-close", "10", "--allow-origin", "https://example.org", "--instant"});
    // The options below mean something only if parsing succeeded. The call mixes the forms "--name
    // value" and "--name=value", and the brackets around an IPv6 address are taken off.
    ASSERT_EQ(all.error, "");
    EXPECT_EQ(all.options.address, "::1");
    EXPECT_EQ(all.options.port, 9000);
    EXPECT_EQ(all.options.state, "/tmp/s");
    EXPECT_EQ(all.options.standInSeconds, 2.5);
    EXPECT_EQ(all.options.standInPlayer, SeatPlayer::easyComputer);
    EXPECT_EQ(all.options.idleCloseSeconds, 10);
    EXPECT_TRUE(all.options.instantComputer);
    // The refused values include an address without a host, a port above 65535, an IPv6 address
    // without brackets, a missing value, a negative time, an origin without a scheme and an
    // unknown option.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{{"--listen", "8000"},
                                                                                     {"--listen", "127.0.0.1:70000"},
                                                                                     {"--listen", "::1:80"},
                                                                                     {"--listen"},
                                                                                     {"--stand-in", "-1"},
                                                                                     {"--stand-in", "soon"},
                                                                                     {"--stand-in-player", "medium"},
                                                                                     {"--allow-origin", "example.org"},
                                                                                     {"--frobnicate"}}) {
        EXPECT_NE(parse(bad).error, "") << bad[0];
    }
    const auto environment = [](std::map<std::string, std::string> variables) {
        // The inner lambda owns a copy of the map, so the pointers it returns stay valid for as
        // long as the lambda itself. Passing it in leaves the real environment of the test process
        // alone.
        return [variables](const char* name) -> const char* {
            const auto found = variables.find(name);
            return found == variables.end() ? nullptr : found->second.c_str();
        };
    };
    // STATE_DIRECTORY may name several folders separated by colons. The first is used as it
    // stands, without adding the server's name.
    EXPECT_EQ(defaultStateFolder(environment({{"STATE_DIRECTORY", "/var/lib/kazoot-server:/other"}})),
              "/var/lib/kazoot-server");
    EXPECT_EQ(defaultStateFolder(environment({{"XDG_STATE_HOME", "/x"}, {"HOME", "/h"}})), "/x/kazoot-server");
    // A relative XDG_STATE_HOME is passed over, and the folder under HOME is used instead.
    EXPECT_EQ(defaultStateFolder(environment({{"XDG_STATE_HOME", "relative"}, {"HOME", "/h"}})),
              "/h/.local/state/kazoot-server");
    EXPECT_EQ(defaultStateFolder(environment({})), "");
}

TEST(SqliteRoomStore, KeepsRoomsAndTheirHistoryUntilRemovedAndKeepsOutASecondServer) {
    test::TempFolder folder;
    StoredRoom room{"code1", "watch1", {{"d1", -1, true}, {"d2", 3, false}}, "saved game text", 0};
    StoredRoom other{"code2", "watch2", {{"d3", -1, true}}, "", 1234};
    {
        SqliteRoomStore store(folder.path());
        store.save(room);
        store.save(other);
        // Changing the seat from 3 to 1 before saving again shows later that the second save
        // replaced the first: one room with this code, holding the new seat.
        room.members[1].seat = 1;
        store.save(room);  // replaces
        store.recordFinished("code1", "line 1");
        store.recordFinished("code1", "line 2");
        // The first store is still open here, and a second one on the same folder must fail rather
        // than share it.
        EXPECT_THROW(SqliteRoomStore second(folder.path()), std::runtime_error);
    }
    // The first store was closed at the end of the block, so everything read from here on comes
    // from the disk.
    SqliteRoomStore store(folder.path());
    std::vector<StoredRoom> rooms = store.loadAll();
    // Sorted so that the comparison does not depend on the order in which loadAll returns the
    // rooms.
    std::sort(rooms.begin(), rooms.end(), [](const StoredRoom& a, const StoredRoom& b) { return a.code < b.code; });
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0], room);
    EXPECT_EQ(rooms[1], other);
    EXPECT_EQ(store.history("code1"), (std::vector<std::string>{"line 1", "line 2"}));
    // Removing a room takes its history along and leaves the other room in place.
    store.remove("code1");
    EXPECT_EQ(store.loadAll().size(), 1u);
    EXPECT_TRUE(store.history("code1").empty());
    // Records are separated by semicolons and their fields by blanks. A damaged record is skipped
    // without losing its neighbours: "bad" lacks fields, x is no number, and seat -2 lies below
    // -1, the lowest one stored above.
    EXPECT_EQ(decodeMembers("bad;d 1 0;e x 1;f -2 0"), (std::vector<StoredMember>{{"d", 1, false}}));
}

TEST(RoomWriter, WritesEveryChangeInTheOrderMadeWithEachRoomsLastStateLast) {
    // A store that notes what reaches it.
    class Noting : public RoomStore {
    public:
        std::vector<StoredRoom> loadAll() override { return {}; }
        // The watch code serves as a version number here, so the log tells "save a 1" from "save a
        // 2".
        void save(const StoredRoom& room) override { log.push_back("save " + room.code + " " + room.watchCode); }
        void recordFinished(const std::string& code, const std::string& line) override {
            log.push_back("record " + code + " " + line);
        }
        void remove(const std::string& code) override { log.push_back("remove " + code); }
        void together(const std::function<void()>& changes) override {
            // A batch needs this mutex, so a test that holds it can keep the writer's thread
            // waiting.
            std::lock_guard<std::mutex> lock(mutex);
            changes();
        }
        std::mutex mutex;
        std::vector<std::string> log;
    };
    Noting noting;
    std::vector<std::string> log;
    {
        RoomWriter writer(noting);
        std::unique_lock<std::mutex> hold(noting.mutex);  // the thread waits while the changes queue
        writer.save(StoredRoom{"a", "1", {}, "", 0});
        writer.save(StoredRoom{"b", "1", {}, "", 0});
        writer.save(StoredRoom{"a", "2", {}, "", 0});
        writer.recordFinished("a", "won");
        writer.remove("b");
        writer.save(StoredRoom{"b", "3", {}, "", 0});
        // Must come before flush(): the thread needs the mutex to write, so flushing while it is
        // held would wait without end.
        hold.unlock();
        writer.flush();
        // Copied after flush(), when all queued changes have been written and the thread no longer
        // adds to the log.
        log = noting.log;
    }
    // The first batch may have been taken before the hold: either way, each
    // room's last state is written after what came before it.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "save b 3");
    // Gives the position of a line, or log.size() if it is missing. A missing "remove b" would
    // therefore fail the comparison with "save b 3".
    const auto at = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) - log.begin(); };
    EXPECT_LT(at("save a 2"), at("record a won"));
    EXPECT_LT(at("remove b"), at("save b 3"));
    // Shows that a's newer state was written at all, given that a missing line would stand at
    // log.size().
    EXPECT_LT(at("save a 2"), static_cast<long>(log.size()));
    if (at("save a 1") < static_cast<long>(log.size())) {
        EXPECT_LT(at("save a 1"), at("save a 2")) << "a's older state, if written at all, before its newer";
    }
    // Six changes were made, so more than six lines would mean that one was written twice.
    EXPECT_LE(log.size(), 6u);
}

}  // namespace
}  // namespace kazoot::server
