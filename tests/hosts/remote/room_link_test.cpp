/*
 * Checks how a room link typed as text becomes its parts, which links are refused and with what
 * words, and when a room that moves may be followed to a new address. Each test is a table of
 * cases put through one loop, and a failure prints the link or address at fault. parseRoomLink
 * gives a link or an error text, and movedRoomLink starts from a link already parsed, so the last
 * test rests on the parsing that the first one checks.
 */
#include "hosts/remote/room_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kazoot {
namespace {

// 26 characters: the letters a to x, then 2 and 7. Tests below shorten it or change its letters to
// get codes that must be refused.
const std::string kCode = "abcdefghijklmnopqrstuvwx27";

TEST(RoomLink, TakesApartTheLinksThePageShows) {
    struct Case {
        std::string link;
        bool secure;
        std::string host, port;
        bool watching;
        std::string origin, hostHeader;
    };
    const std::vector<Case> cases = {
        {"http://127.0.0.1:8000/?room=" + kCode, false, "127.0.0.1", "8000", false, "http://127.0.0.1:8000",
         "127.0.0.1:8000"},
        {"http://127.0.0.1:8000/?watch=" + kCode, false, "127.0.0.1", "8000", true, "http://127.0.0.1:8000",
         "127.0.0.1:8000"},
        {"https://games.example/kazoot/index.html?lang=en&room=" + kCode + "#top", true, "games.example", "443", false,
         "https://games.example", "games.example:443"},
        {"http://localhost?room=" + kCode, false, "localhost", "80", false, "http://localhost", "localhost:80"},
        {"http://[::1]:8000/?room=" + kCode, false, "::1", "8000", false, "http://[::1]:8000", "[::1]:8000"},
        // The first of room and watch counts.
        {"http://h:1/?watch=" + kCode + "&room=" + std::string(26, 'a'), false, "h", "1", true, "http://h:1", "h:1"},
    };
    for (const Case& c : cases) {
        const ParsedRoomLink parsed = parseRoomLink(c.link);
        // ASSERT, not EXPECT, because the lines below read through parsed.link, which holds
        // nothing after a refusal.
        ASSERT_TRUE(parsed.link) << c.link << ": " << parsed.error;
        EXPECT_EQ(parsed.link->secure, c.secure) << c.link;
        EXPECT_EQ(parsed.link->host, c.host) << c.link;
        EXPECT_EQ(parsed.link->port, c.port) << c.link;
        EXPECT_EQ(parsed.link->code, kCode) << c.link;
        EXPECT_EQ(parsed.link->watching, c.watching) << c.link;
        EXPECT_EQ(parsed.link->origin(), c.origin) << c.link;
        EXPECT_EQ(parsed.link->hostHeader(), c.hostHeader) << c.link;
    }
}

TEST(RoomLink, RefusesWhatIsNoRoomsLinkAndSaysWhy) {
    struct Case {
        std::string link;
        std::string words;  // in the error
    };
    // The upper-case code has the right length of 26 and is still refused, so length is not the
    // only check. 0 and 65536 lie just outside the port range at either end. "rooms" shows that
    // the whole parameter name must match, not just its beginning.
    const std::vector<Case> cases = {
        {"ftp://h/?room=" + kCode, "must begin with http://"},
        {"h:8000/?room=" + kCode, "must begin with http://"},
        {"http://h:8000/", "names no room"},
        {"http://h:8000/?rooms=" + kCode, "names no room"},
        {"http://h:8000/?room=" + kCode.substr(1), "not a room's code"},
        {"http://h:8000/?room=ABCDEFGHIJKLMNOPQRSTUVWXYZ", "not a room's code"},
        {"http://h:8000/?room=" + kCode.substr(2) + "../", "not a room's code"},
        {"http://h:0/?room=" + kCode, "1 to 65535"},
        {"http://h:65536/?room=" + kCode, "1 to 65535"},
        {"http://h:80x/?room=" + kCode, "not a port"},
        {"http://h:/?room=" + kCode, "no port"},
        {"http://user@h/?room=" + kCode, "no user name"},
        {"http://h;rm -rf/?room=" + kCode, "not a server's name"},
        {"http://[::1/?room=" + kCode, "no ']'"},
        {"http:///?room=" + kCode, "not a server's name"},
    };
    for (const Case& c : cases) {
        const ParsedRoomLink parsed = parseRoomLink(c.link);
        EXPECT_FALSE(parsed.link) << c.link;
        // Looks for a few telling words only, so the rest of an error's wording can change without
        // breaking the test.
        EXPECT_NE(parsed.error.find(c.words), std::string::npos) << c.link << " gave: " << parsed.error;
        // \033 is the escape character that begins a terminal's control sequences; [2J after it
        // clears the screen.
        EXPECT_EQ(parsed.error.find('\033'), std::string::npos);
    }
    // What the player typed is quoted as printable text only.
    EXPECT_EQ(parseRoomLink("http://h/\033[2J").error.find('\033'), std::string::npos);
}

TEST(RoomLink, AMovedRoomIsFollowedOnlyOnTheSameHostAndNeverOffTls) {
    struct Case {
        std::string link, url;
        bool followed;
        std::string hostHeader, target;
        bool secure;
    };
    const std::string room = "/?room=" + kCode;
    // A bare path keeps the host, port and scheme of the old link; a ws or wss address brings its
    // own, with 443 when wss names no port. Going from http to wss is followed, from https to ws
    // is not. In h:8000@evil the host is evil, since what stands before the @ is user information.
    // A space or line break cannot stand in an HTTP request target.
    const std::vector<Case> cases = {
        {"http://h:8000" + room, "/p/2/ws", true, "h:8000", "/p/2/ws", false},
        {"http://h:8000" + room, "ws://h:8001/ws", true, "h:8001", "/ws", false},
        {"http://h:8000" + room, "wss://h/p/3/ws", true, "h:443", "/p/3/ws", true},
        {"https://h" + room, "wss://h:8443/ws", true, "h:8443", "/ws", true},
        {"https://h" + room, "ws://h:8001/ws", false, "", "", false},  // off TLS
        {"http://h:8000" + room, "ws://elsewhere:8000/ws", false, "", "", false},
        {"http://h:8000" + room, "http://h:8000/ws", false, "", "", false},
        {"http://h:8000" + room, "/p/2/ws HTTP/1.1\r\nX: y", false, "", "", false},
        {"http://h:8000" + room, "ws://h:8000@evil/ws", false, "", "", false},
        {"http://h:8000" + room, "", false, "", "", false},
    };
    for (const Case& c : cases) {
        // Read without a check, so each link in this table must be one that parses.
        const RoomLink link = *parseRoomLink(c.link).link;
        const std::optional<RoomLink> moved = movedRoomLink(link, c.url);
        ASSERT_EQ(moved.has_value(), c.followed) << c.url;
        // A refused move has no link to read, so the empty header and target in those cases are
        // not compared.
        if (!moved) continue;
        EXPECT_EQ(moved->hostHeader(), c.hostHeader) << c.url;
        EXPECT_EQ(moved->target, c.target) << c.url;
        EXPECT_EQ(moved->secure, c.secure) << c.url;
        // None of the new addresses names a code: it has to be carried over from the old link.
        EXPECT_EQ(moved->code, kCode) << c.url;
    }
}

}  // namespace
}  // namespace kazoot
