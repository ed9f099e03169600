#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kazoot {

// Codes and tokens of a room: 26 characters of lower-case base32 (a-z, 2-7),
// 128 random bits.
constexpr std::size_t kRoomCodeLength = 26;

// Whether `text` is a room code or a seat token as the server writes them.
// Only such a text is ever put in a file name or a message.
bool isRoomCode(std::string_view text);

// A room's link taken apart: where its server is and which room it names.
struct RoomLink {
    bool secure = false;  // https: the WebSocket goes over TLS (wss)
    std::string host;     // a name or an address; an IPv6 address without its brackets
    std::string port;     // always given: 80 or 443 when the link has none
    std::string code;     // the play code (?room=) or the watch code (?watch=)
    bool watching = false;
    std::string target = "/ws";  // the WebSocket's path on the server

    // The link's origin as a page from that server would send it.
    std::string origin() const;
    // The host as a link writes it: an IPv6 address in brackets.
    std::string hostName() const;
    // The Host header's value.
    std::string hostHeader() const;
};

// A link read, or the line that says what is wrong with it.
struct ParsedRoomLink {
    std::optional<RoomLink> link;
    std::string error;
};

// Read a room's link: http:// or https://, a host (name, IPv4, or IPv6 in
// brackets), an optional port, any path, and a query holding room=CODE or
// watch=CODE (the first of them counts). Anything else, a code that is not
// 26 characters of a-z2-7 or a port outside 1-65535 gives `error`.
ParsedRoomLink parseRoomLink(std::string_view text);

// Where a room that moved (to another process of the site) is now, from
// the `url` the server gave: a path on the link's own server, or a ws:// or
// wss:// address on the same host. Nothing for anything else: a move to
// another host, or from wss to ws, would hand the seat's token to someone
// the player never chose.
std::optional<RoomLink> movedRoomLink(const RoomLink& link, std::string_view url);

}  // namespace kazoot
