/*
 * Turns the program's arguments into settings, finds default folders, and decides whether a web
 * page's origin matches a host. The parser starts from the defaults in ServerOptions, overwrites
 * what the arguments name, and stops at the first one it cannot accept with a message in `error`.
 * A folder left empty means its option was not given, which is the case the two default-folder
 * functions answer. Origins are compared in one form, lower case and without the scheme's own
 * port, and the parser uses the same conversion to check --allow-origin.
 */
#include "server/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace kazoot::server {

namespace {

// The whole text must be a number: from_chars stops at the first character it cannot use, so "10s"
// fails the end check. It does read "inf" and "nan", which isfinite turns away. `out` keeps its
// old value on failure.
bool readSeconds(const std::string& text, double& out) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || value < 0) return false;
    out = value;
    return true;
}

// ADDRESS:PORT, or [IPv6]:PORT.
bool readListen(const std::string& text, std::string& address, unsigned short& port) {
    std::string host;
    std::string portText;
    if (!text.empty() && text.front() == '[') {
        // For "[::1]:8000" the bracket closes at index 4, so the host is the 3 characters from
        // index 1, "::1", and the port text starts at index 6. "[::1]" alone is refused because
        // nothing follows the bracket.
        const std::size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') return false;
        host = text.substr(1, close - 1);
        portText = text.substr(close + 2);
    } else {
        const std::size_t colon = text.rfind(':');
        if (colon == std::string::npos) return false;
        host = text.substr(0, colon);
        portText = text.substr(colon + 1);
        if (host.find(':') != std::string::npos) return false;  // IPv6 needs its brackets
    }
    // Port 0 passes, since it asks for any free port; "70000" parses but is over 65535. `address`
    // and `port` are written only after these checks, so a refused value leaves both as they were.
    unsigned value = 0;
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    if (host.empty() || portText.empty() || error != std::errc{} || end != portText.data() + portText.size() ||
        value > 65535) {
        return false;
    }
    address = host;
    port = static_cast<unsigned short>(value);
    return true;
}

}  // namespace

// A valued option given twice keeps its last value, except --allow-origin, which adds to a list.
// --help and --version only set a flag and the loop goes on, so a bad argument after them still
// gives an error. On an error the options read so far come back with it, so look at `error` first.
ParsedServerOptions parseServerOptions(const std::vector<std::string>& arguments) {
    ParsedServerOptions parsed;
    ServerOptions& options = parsed.options;
    const auto fail = [&parsed](const std::string& line) {
        parsed.error = "kazoot-server: " + line + " (see kazoot-server --help)";
        return parsed;
    };
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::string value;
        bool hasValue = false;
        // Splits "--name=value" at the first '=', so a value may hold more of them. `hasValue`
        // tells "--state=", given an empty value, from "--state", whose value is the next
        // argument.
        if (const std::size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasValue = true;
        }
        // Moves `i` past the argument it takes, so the loop does not read a value as an option. It
        // fills `value`, which is why it stands first in each condition below.
        const auto needValue = [&]() {
            if (hasValue) return true;
            if (i + 1 >= arguments.size()) return false;
            value = arguments[++i];
            return true;
        };
        if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else if (name == "--instant") {
            options.instantComputer = true;
        } else if (name == "--house-rules") {
            options.houseRules = true;
        } else if (name == "--listen") {
            if (!needValue() || !readListen(value, options.address, options.port)) {
                return fail("--listen needs ADDRESS:PORT, such as 127.0.0.1:8000 or [::1]:8000");
            }
        } else if (name == "--state" || name == "--site") {
            if (!needValue() || value.empty()) return fail(name + " needs a folder");
            (name == "--state" ? options.state : options.site) = value;
        } else if (name == "--stand-in" || name == "--idle-close" || name == "--ping-timeout") {
            double seconds = 0;
            if (!needValue() || !readSeconds(value, seconds)) return fail(name + " needs a number of seconds");
            if (name == "--stand-in") options.standInSeconds = seconds;
            if (name == "--idle-close") options.idleCloseSeconds = seconds;
            if (name == "--ping-timeout") {
                if (seconds < 1) return fail("--ping-timeout needs at least 1 second");
                options.pingSeconds = seconds;
            }
        } else if (name == "--stand-in-player") {
            if (!needValue() || (value != "easy" && value != "hard")) return fail("--stand-in-player is easy or hard");
            options.standInPlayer = value == "easy" ? SeatPlayer::easyComputer : SeatPlayer::hardComputer;
        } else if (name == "--allow-origin") {
            if (!needValue() || originHost(value).empty()) {
                return fail("--allow-origin needs an origin such as https://example.org");
            }
            options.allowOrigins.push_back(value);
        } else if (name == "--redis") {
            if (!needValue() || value.rfind("redis://", 0) != 0) {
                return fail("--redis needs an address such as redis://127.0.0.1:6379");
            }
            options.redis = value;
        } else if (name == "--public-url") {
            if (!needValue() || !publicUrlIsValid(value)) {
                return fail("--public-url needs a ws:// or wss:// address, or a path such as /p/1/ws");
            }
            options.publicUrl = value;
        } else {
            return fail("unknown option " + arguments[i]);
        }
    }
    return parsed;
}

bool publicUrlIsValid(const std::string& url) {
    // The empty check also covers url[0] on the next line. "//host/ws" is refused although it
    // starts with a slash, because a browser reads it as another host; "/p/1/ws" stays on the
    // page's own.
    if (url.empty() || url.find_first_of(" \t\r\n\"\\<>") != std::string::npos) return false;
    return url.rfind("ws://", 0) == 0 || url.rfind("wss://", 0) == 0 || (url[0] == '/' && url.rfind("//", 0) != 0);
}

// `variable` works like getenv and may return null. A value that is not absolute is passed over,
// so a relative XDG_STATE_HOME falls through to HOME.
std::filesystem::path defaultStateFolder(const std::function<const char*(const char*)>& variable) {
    if (const char* systemd = variable("STATE_DIRECTORY"); systemd != nullptr && systemd[0] == '/') {
        const std::string list = systemd;
        // "/var/lib/a:/var/lib/b" gives "/var/lib/a"; without a colon, find returns npos and
        // substr takes the whole text.
        return list.substr(0, list.find(':'));
    }
    if (const char* xdg = variable("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::filesystem::path(xdg) / "kazoot-server";
    }
    if (const char* home = variable("HOME"); home != nullptr && home[0] == '/') {
        return std::filesystem::path(home) / ".local" / "state" / "kazoot-server";
    }
    return {};
}

std::filesystem::path defaultSiteFolder(const std::filesystem::path& executable,
                                        const std::filesystem::path& installedSite) {
    std::error_code error;
    if (!installedSite.empty() && std::filesystem::is_directory(installedSite, error)) return installedSite;
    if (!executable.empty()) {
        // Two steps up from the program, then down: "build/server/kazoot-server" leads to
        // "build/web/site".
        const std::filesystem::path built = executable.parent_path().parent_path() / "web" / "site";
        if (std::filesystem::is_directory(built, error)) return built;
    }
    return {};
}

std::string originHost(const std::string& origin) {
    std::string text = origin;
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& [scheme, defaultPort] : {std::pair{"http://", ":80"}, std::pair{"https://", ":443"}}) {
        if (text.rfind(scheme, 0) != 0) continue;
        std::string host = text.substr(std::string_view(scheme).size());
        // One trailing slash is dropped; any other '/', or a query, fragment, user name or space,
        // means the text is more than an origin and gives the empty result.
        if (!host.empty() && host.back() == '/') host.pop_back();
        if (host.empty() || host.find_first_of("/?#@ ") != std::string::npos) return {};
        // The scheme's own port is left out, as a Host header leaves it out.
        const std::string_view port = defaultPort;
        if (host.size() > port.size() && host.compare(host.size() - port.size(), port.size(), port) == 0) {
            host.resize(host.size() - port.size());
        }
        return host;
    }
    return {};
}

bool ownOrigin(const std::string& origin, const std::string& host) {
    const std::string from = originHost(origin);
    // An origin such as "null" converts to an empty text; stopping here keeps it from equalling an
    // empty Host.
    if (from.empty()) return false;
    std::string own = host;
    std::transform(own.begin(), own.end(), own.begin(), [](unsigned char c) { return std::tolower(c); });
    // Behind a proxy that ends TLS the page is https while the Host came over plain http: either port is its own.
    for (const std::string_view port : {":80", ":443"}) {
        if (own.size() > port.size() && own.compare(own.size() - port.size(), port.size(), port) == 0) {
            own.resize(own.size() - port.size());
        }
    }
    return from == own;
}

// The defaults in this text repeat the initial values in ServerOptions, and nothing ties the two
// together: change both.
std::string serverHelpText() {
    return "Usage: kazoot-server [OPTION]...\n"
           "Serve Kazoot's page and run its rooms: each room is one game on this server,\n"
           "played by phones, browsers and terminals that take its seats by a link.\n"
           "\n"
           "  --listen ADDRESS:PORT     where to listen (default 127.0.0.1:8000; port 0 picks a free one)\n"
           "  --state DIR               where the rooms are kept (default $STATE_DIRECTORY, else\n"
           "                            $XDG_STATE_HOME/kazoot-server or ~/.local/state/kazoot-server)\n"
           "  --site DIR                the page's folder (default the installed page, else build/web/site)\n"
           "  --stand-in SECONDS        the seat to move gone this long: the computer plays it (default 60)\n"
           "  --stand-in-player LEVEL   easy or hard (default hard)\n"
           "  --idle-close SECONDS      a room with no device this long is closed (default 86400)\n"
           "  --allow-origin ORIGIN     also let pages from ORIGIN in (repeatable); the server's own always\n"
           "  --ping-timeout SECONDS    drop a device that answers no ping this long (default 30)\n"
           "  --redis redis://HOST:PORT share the rooms with the site's other processes through Redis\n"
           "                            (no state folder then); any process takes any device\n"
           "  --public-url URL          where devices reach this process, told to those that asked\n"
           "                            another one for its room (default ws://ADDRESS:PORT/ws)\n"
           "  --instant                 computer players play without a person's pace\n"
           "  --house-rules             every room plays with the house rule\n"
           "  --help                    show this help and exit\n"
           "  --version                 show the version and exit\n";
}

std::string serverVersionText() { return "kazoot-server 1.0\n"; }

}  // namespace kazoot::server
