#pragma once

#include <string>
#include <vector>

namespace kazoot {

// Where the player asked to play: wherever suits (no option), in a window, or
// in the terminal the game was started from.
enum class HostRequest { automatic, window, terminal };

// What the command line asked for.
struct Options {
    bool help = false;
    bool version = false;
    bool mute = false;             // no tones; the bell is the terminal's own, or nothing in a window
    bool terminalColors = false;   // in the terminal, its own sixteen colours rather than the VGA's
    bool houseRules = false;       // a taken-over running total needs a roll before a pass
    bool resume = false;           // go on with the saved game
    bool history = false;          // print the last finished games and end
    bool stats = false;            // print each player's record and end
    bool instantComputer = false;  // computer players strike their keys without a person's pause
    HostRequest host = HostRequest::automatic;
    std::string joinLink;  // --join LINK: play a seat of that room on kazoot-server
    std::string seatName;  // --seat NAME: the seat of that name in the room
    bool watch = false;    // --watch: in the room, watch only
};

// The command line read, or the one line that says what was wrong with it.
struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line was good
};

// Read the program's arguments (arguments[0] is the program's name) with
// getopt_long: -h/--help, -V/--version, -w/--window, -t/--terminal,
// -m/--mute, --terminal-colors, -r/--house-rules, --instant, --resume,
// --history, --stats, --join LINK, --seat NAME, --watch, long names also
// abbreviated as long as they stay unambiguous.
// An unknown option, a value given to an option that takes none or none to
// one that needs it, a second choice of host, --seat or --watch without
// --join (or both), --join with --resume, or a word that is no option gives
// `error`. The arguments are copied, never
// reordered, and getopt's state is reset first, so it can be called again.
ParsedOptions parseOptions(const std::vector<std::string>& arguments);

// What --help prints: the game, its options, its keys in brief, where its
// pictures are looked for and its exit statuses.
std::string helpText();

// What --version prints: the name and the version, one line.
std::string versionText();

}  // namespace kazoot
