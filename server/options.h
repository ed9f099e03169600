#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "rules/game_state.h"

namespace kazoot::server {

// How kazoot-server was asked to run.
struct ServerOptions {
    std::string address = "127.0.0.1";  // --listen ADDRESS:PORT
    unsigned short port = 8000;
    std::filesystem::path state;  // --state DIR (empty: from the environment)
    std::filesystem::path site;   // --site DIR (empty: the installed page, else the build's)
    double standInSeconds = 60;
    SeatPlayer standInPlayer = SeatPlayer::hardComputer;
    double idleCloseSeconds = 86400;
    double pingSeconds = 30;  // a device that answers no ping this long is dropped
    std::vector<std::string> allowOrigins;
    std::string redis;      // --redis redis://HOST:PORT: rooms shared with the site's other processes
    std::string publicUrl;  // --public-url URL: where devices reach this process (sent to those of other processes)
    bool instantComputer = false;
    bool houseRules = false;
    bool help = false;
    bool version = false;
};

// Options read, or the line saying what was wrong with them.
struct ParsedServerOptions {
    ServerOptions options;
    std::string error;
};

// Read the command line (argument 0 is the program's name).
ParsedServerOptions parseServerOptions(const std::vector<std::string>& arguments);

// Whether `url` may be told to devices as this process's address: ws:// or
// wss://, or a path on the page's own origin; nothing a page would take as
// another kind of address.
bool publicUrlIsValid(const std::string& url);

// The state folder when --state is not given: $STATE_DIRECTORY (systemd's,
// the first of a list), else $XDG_STATE_HOME/kazoot-server, else
// ~/.local/state/kazoot-server; empty when none is an absolute folder.
std::filesystem::path defaultStateFolder(const std::function<const char*(const char*)>& variable);

// The page's folder when --site is not given: the installed page, else the
// web build's beside this program's build (build/web/site), else empty.
std::filesystem::path defaultSiteFolder(const std::filesystem::path& executable,
                                        const std::filesystem::path& installedSite);

// An Origin header's host and port as a Host header writes them, lower
// case ("http://Example.org:8000/" gives "example.org:8000"); empty when it
// is no http(s) origin.
std::string originHost(const std::string& origin);

// Whether a page of `origin` came from this server, whose request named it
// `host` (the Host header): the same host and port, whatever the scheme (a
// proxy may end TLS in front of it), the scheme's own port left out.
bool ownOrigin(const std::string& origin, const std::string& host);

std::string serverHelpText();
std::string serverVersionText();

}  // namespace kazoot::server
