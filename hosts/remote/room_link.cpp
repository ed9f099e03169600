#include "hosts/remote/room_link.h"

#include <algorithm>
#include <cctype>

#include "console/printable_text.h"

namespace kazoot {

namespace {

// A character of a host name or an IPv4 address.
bool isHostNameCharacter(char c) {
    // The cast is needed because isalnum is undefined for negative values, which bytes above 127
    // give where char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_';
}

// A character of an IPv6 address between its brackets.
bool isAddressCharacter(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.'; }

ParsedRoomLink failure(const std::string& why) { return {std::nullopt, "kazoot: " + why}; }

}  // namespace

bool isRoomCode(std::string_view text) {
    // Upper case and the digits 0, 1, 8 and 9 fail, as do quotes, '&' and '/', so a code can go
    // into JSON or a query unescaped.
    return text.size() == kRoomCodeLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '2' && c <= '7');
           });
}

std::string RoomLink::origin() const {
    // A browser leaves the scheme's own port out of the origin it sends.
    const bool usualPort = port == (secure ? "443" : "80");
    return std::string(secure ? "https://" : "http://") + hostName() + (usualPort ? "" : ":" + port);
}

std::string RoomLink::hostName() const { return host.find(':') != std::string::npos ? "[" + host + "]" : host; }

// Unlike origin(), this writes the port even when it is the scheme's usual one.
std::string RoomLink::hostHeader() const { return hostName() + ":" + port; }

std::optional<RoomLink> movedRoomLink(const RoomLink& link, std::string_view url) {
    // A path: printable, no spaces, nothing a request line could be split by.
    const auto isPath = [](std::string_view path) {
        return path.starts_with("/") && path.size() <= 512 &&
               std::all_of(path.begin(), path.end(), [](char c) { return c > ' ' && c < 0x7F; });
    };
    // Starting from a copy keeps the room's code, the watching flag and the host; only the scheme,
    // port and target can change.
    RoomLink moved = link;
    if (url.starts_with("/")) {
        if (!isPath(url)) return std::nullopt;
        moved.target = std::string(url);
        return moved;
    }
    const bool secure = url.starts_with("wss://");
    if (!secure && !url.starts_with("ws://")) return std::nullopt;
    if (link.secure && !secure) return std::nullopt;
    // Read the address as a link of its own, with the room's code for a query.
    const std::string_view rest = url.substr(secure ? 6 : 5);
    const std::size_t pathStart = rest.find('/');
    const std::string path = pathStart == std::string_view::npos ? "/" : std::string(rest.substr(pathStart));
    const std::string asLink =
        std::string(secure ? "https://" : "http://") + std::string(rest.substr(0, pathStart)) + "/?room=" + link.code;
    // parseRoomLink refuses a link without a room, hence the code added above; link.code must be
    // valid or no full address passes. Hosts are compared as text, so another letter case counts
    // as another host, while another port is accepted.
    const ParsedRoomLink parsed = parseRoomLink(asLink);
    if (!parsed.link || parsed.link->host != link.host || !isPath(path)) return std::nullopt;
    moved.secure = secure;
    moved.port = parsed.link->port;
    moved.target = path;
    return moved;
}

ParsedRoomLink parseRoomLink(std::string_view text) {
    const std::string quoted = "'" + printableQuote(std::string(text)) + "'";
    RoomLink link;
    std::string_view rest = text;
    if (rest.starts_with("http://")) {
        rest.remove_prefix(7);
    } else if (rest.starts_with("https://")) {
        rest.remove_prefix(8);
        link.secure = true;
    } else {
        return failure("the room's link must begin with http:// or https:// (not " + quoted + ")");
    }
    // The authority ends at the first of these, so an '@' further on is no user name and a query
    // may follow the host without a slash.
    const std::size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    rest = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    if (authority.find('@') != std::string_view::npos) return failure("a room's link has no user name: " + quoted);

    std::string_view portText;
    if (authority.starts_with("[")) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return failure("no ']' after the address in " + quoted);
        link.host = std::string(authority.substr(1, close - 1));
        if (link.host.empty() || !std::all_of(link.host.begin(), link.host.end(), isAddressCharacter))
            return failure("not an address between [ and ] in " + quoted);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty() && !after.starts_with(":")) return failure("not a port after the address in " + quoted);
        if (!after.empty()) portText = after.substr(1);
        // Without this check a lone ':' would leave portText empty and quietly get the scheme's
        // usual port.
        if (after == ":") return failure("no port after ':' in " + quoted);
    } else {
        // An IPv6 address without brackets fails here: '::1' leaves an empty host, and 'fe80::1'
        // leaves ':1' as its port.
        const std::size_t colon = authority.find(':');
        link.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty()) return failure("no port after ':' in " + quoted);
        }
        if (link.host.empty() || !std::all_of(link.host.begin(), link.host.end(), isHostNameCharacter))
            return failure("not a server's name in " + quoted);
    }
    if (portText.empty()) {
        link.port = link.secure ? "443" : "80";
    } else {
        if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(),
                                                [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return failure("not a port number in " + quoted);
        // At most five digits get here, so stoi cannot overflow or throw.
        const int port = std::stoi(std::string(portText));
        if (port < 1 || port > 65535) return failure("the port must be 1 to 65535 in " + quoted);
        // Writing the number afresh drops leading zeros: '00080' becomes '80', which origin() then
        // recognises as the usual port.
        link.port = std::to_string(port);
    }

    const std::size_t queryStart = rest.find('?');
    std::string_view query = queryStart == std::string_view::npos ? std::string_view() : rest.substr(queryStart + 1);
    query = query.substr(0, query.find('#'));
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        const std::size_t equals = pair.find('=');
        const std::string_view name = pair.substr(0, equals);
        // The test for a missing '=' must come before the substr below: npos + 1 wraps to 0 and
        // would take the whole pair as the code.
        if (equals == std::string_view::npos || (name != "room" && name != "watch")) continue;
        const std::string_view code = pair.substr(equals + 1);
        // A bad code ends the search, even if a later pair holds a good one.
        if (!isRoomCode(code)) return failure("not a room's code in " + quoted);
        link.code = std::string(code);
        link.watching = name == "watch";
        return {link, ""};
    }
    return failure("the link names no room (?room=CODE or ?watch=CODE): " + quoted);
}

}  // namespace kazoot
