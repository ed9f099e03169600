/*
 * Turns the words of the command line into an Options value or a single error line, and builds the
 * help and version texts. parseOptions works on copies of the words: it first spells out
 * abbreviations of --terminal, then lets getopt_long walk the words and set the fields, and last
 * checks the combinations that involve more than one option. The first problem found ends the
 * reading, and fields set before it stay set. getopt_long keeps its position in process-wide
 * variables, so two threads must not parse at the same time.
 */
#include "app/options.h"

#include <getopt.h>

#include <string_view>

#include "console/printable_text.h"

namespace kazoot {

namespace {

// The options, short and long; the short letter is also what getopt_long
// returns for the long name.
constexpr char kShortOptions[] = ":hVwtmr";  // leading ':' keeps getopt quiet
// The codes start at 256, above the value of any short letter, so the switch cannot confuse them
// with one. The test optopt < 0x100 further down relies on the same gap before it narrows the
// value to a char.
constexpr int kTerminalColors = 0x100;       // long options only: no letter stands for them
constexpr int kResumeOption = 0x101;
// This code, kStatsOption and kInstant are recognised as one range when getopt_long refuses a
// value given to them, so keep the three consecutive.
constexpr int kHistoryOption = 0x102;
constexpr int kStatsOption = 0x103;
constexpr int kInstant = 0x104;
constexpr int kJoinOption = 0x105;  // takes the link
constexpr int kSeatOption = 0x106;  // takes the name
constexpr int kWatchOption = 0x107;
// The flag pointers are null, so getopt_long returns the fourth member of the row. A new row
// therefore needs its own case in parseOptions, or it falls into default and is reported as an
// error.
const option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"window", no_argument, nullptr, 'w'},
    {"terminal", no_argument, nullptr, 't'},
    {"mute", no_argument, nullptr, 'm'},
    {"terminal-colors", no_argument, nullptr, kTerminalColors},
    {"house-rules", no_argument, nullptr, 'r'},
    {"resume", no_argument, nullptr, kResumeOption},
    {"history", no_argument, nullptr, kHistoryOption},
    {"stats", no_argument, nullptr, kStatsOption},
    {"instant", no_argument, nullptr, kInstant},
    {"join", required_argument, nullptr, kJoinOption},
    {"seat", required_argument, nullptr, kSeatOption},
    {"watch", no_argument, nullptr, kWatchOption},
    {nullptr, 0, nullptr, 0},
};

// An option as the player typed it, without any "=value" after it.
std::string typedOption(const char* argument) {
    const std::string_view typed(argument);
    // Without a '=' find gives npos and substr takes the whole word: --mute=on becomes --mute,
    // --bogus stays as it is.
    return std::string(typed.substr(0, typed.find('=')));
}

// The error line's common ending.
std::string withHint(std::string line) { return "kazoot: " + line + " (kazoot --help lists the options)"; }

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& arguments) {
    // getopt_long takes writable C strings: give it copies of its own.
    std::vector<std::string> copies = arguments;
    // The scan starts at word 1, so an empty list gets a program name and then reads like a
    // command line without options.
    if (copies.empty()) copies.emplace_back("kazoot");
    // --terminal came first: its abbreviations (--term) stay its own, though
    // --terminal-colors begins with them too.
    for (std::size_t i = 1; i < copies.size() && copies[i] != "--"; ++i) {
        const std::string_view word = copies[i];
        const std::string_view name = word.substr(0, word.find('='));
        // The typed name must be a beginning of --terminal, not the other way round: --t and
        // --term match, while --terminal-c is no such beginning and reaches getopt_long unchanged.
        // The size test keeps out --=x, which would otherwise become --terminal=x.
        if (name.size() > 2 && name.starts_with("--") && std::string_view("--terminal").starts_with(name)) {
            // What follows the name is kept, so --term=x becomes --terminal=x and is later refused
            // for its value. The new string is complete before the assignment, so word can still
            // view the old one while it is built.
            copies[i] = "--terminal" + std::string(word.substr(name.size()));
        }
    }
    std::vector<char*> argv;
    // The pointers lead into the strings of copies, so from here on copies must not grow and its
    // strings must not be assigned to.
    for (std::string& copy : copies) argv.push_back(copy.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(copies.size());

    ParsedOptions parsed;
    optind = 0;  // glibc: start afresh, reinitialising its scan
    opterr = 0;
    // '+': stop at the first word that is no option rather than reorder.
    const std::string shortOptions = std::string("+") + kShortOptions;
    for (;;) {
        // The letters are now "+:hVwtmr". The ':' still counts after the '+', and makes a missing
        // value come back as ':' rather than '?', so the two errors can be worded apart.
        const int letter = getopt_long(argc, argv.data(), shortOptions.c_str(), kLongOptions, nullptr);
        // -1 comes at the end of the words, at the first word that is no option, or after a --;
        // optind then marks the first word left.
        if (letter == -1) break;
        switch (letter) {
            case 'h': parsed.options.help = true; break;
            case 'V': parsed.options.version = true; break;
            case 'm': parsed.options.mute = true; break;
            case kTerminalColors: parsed.options.terminalColors = true; break;
            case 'r': parsed.options.houseRules = true; break;
            case kResumeOption: parsed.options.resume = true; break;
            case kHistoryOption: parsed.options.history = true; break;
            case kStatsOption: parsed.options.stats = true; break;
            case kInstant: parsed.options.instantComputer = true; break;
            case kJoinOption:
            case kSeatOption:
                // --seat= and --seat followed by an empty word both give an empty optarg. They are
                // refused because an empty joinLink or seatName means, in the checks after the
                // loop, that the option was not given.
                if (*optarg == '\0') {
                    parsed.error = withHint(std::string(letter == kJoinOption ? "--join" : "--seat") +
                                            " needs a value that is not empty");
                    return parsed;
                }
                (letter == kJoinOption ? parsed.options.joinLink : parsed.options.seatName) = optarg;
                break;
            case kWatchOption: parsed.options.watch = true; break;
            case ':': {
                // A long option that needs a value was the last word.
                const std::string typed = typedOption(argv[static_cast<std::size_t>(optind - 1)]);
                parsed.error = withHint("option '" + printableQuote(typed) + "' needs a value");
                return parsed;
            }
            case 'w':
            case 't': {
                const HostRequest wanted = letter == 'w' ? HostRequest::window : HostRequest::terminal;
                // The same choice twice, as in -w -w, passes; a change of host, as in -w -t, does
                // not. This depends on host starting as automatic.
                if (parsed.options.host != HostRequest::automatic && parsed.options.host != wanted) {
                    parsed.error = withHint("--window and --terminal cannot both be given");
                    return parsed;
                }
                parsed.options.host = wanted;
                break;
            }
            default: {
                // '?': an unknown option, or a long one given a value. A
                // long option is the whole argument before optind; optopt is
                // 0 for an unknown one and its letter for one given a value
                // (a known short letter never fails, as none takes a value).
                // Otherwise optopt is the unknown short letter.
                const bool knownLetter =
                    optopt == kTerminalColors || (optopt >= kHistoryOption && optopt <= kInstant) ||
                    optopt == kWatchOption ||
                    (optopt != 0 && optopt < 0x100 &&
                     std::string_view(kShortOptions + 1).find(static_cast<char>(optopt)) != std::string_view::npos);
                // For example, --bogus leaves optopt at 0 and is unknown; --mute=on leaves 'm', a
                // known letter, and takes no value; -x leaves 'x' and goes to the else branch. An
                // ambiguous abbreviation also leaves 0, so --h, which fits --help, --history and
                // --house-rules, is called unknown. The search skips the leading ':' of the
                // letters, so -: does not pass for a known one.
                if (optopt == 0 || knownLetter) {
                    const std::string typed = typedOption(argv[static_cast<std::size_t>(optind - 1)]);
                    parsed.error = withHint(knownLetter ? "option '" + printableQuote(typed) + "' takes no value"
                                                        : "unknown option '" + printableQuote(typed) + "'");
                } else {
                    // Short letters can be joined, so the name comes from optopt: at the x of -xm
                    // optind still points at that word, and optind - 1 would quote the word before
                    // it.
                    parsed.error =
                        withHint("unknown option '-" + printableQuote(std::string(1, static_cast<char>(optopt))) + "'");
                }
                return parsed;
            }
        }
    }
    // No plain words are accepted, even after --. For kazoot extra -m the scan stops at extra,
    // which is reported, and -m is not read.
    if (optind < argc) {
        parsed.error =
            withHint("unexpected argument '" + printableQuote(copies[static_cast<std::size_t>(optind)]) + "'");
        return parsed;
    }
    const Options& options = parsed.options;
    // Checked after the loop so that the order of the options does not matter. The first check
    // that applies gives the message: --seat and --watch without --join report that --watch needs
    // --join, not that the two exclude each other.
    if (options.joinLink.empty() && (!options.seatName.empty() || options.watch)) {
        parsed.error = withHint(std::string(options.watch ? "--watch" : "--seat") + " needs --join LINK");
    } else if (!options.seatName.empty() && options.watch) {
        parsed.error = withHint("--seat and --watch cannot both be given");
    } else if (!options.joinLink.empty() && options.resume) {
        parsed.error = withHint("--join and --resume cannot both be given: the room keeps its own game");
    }
    return parsed;
}

std::string helpText() {
    // Nothing ties this text to kLongOptions or the switch in parseOptions, so an option changed
    // there must be changed here by hand.
    std::string text =
        "Usage: kazoot [OPTION]...\n"
        "Kazoot: a dice game for 1 to 10 players sharing one keyboard, on an 80 x 25\n"
        "colour text screen. Roll five dice, set scoring dice aside, roll the rest\n"
        "again or pass, and race to a target score.\n"
        "\n"
        "Options:\n"
        "  -w, --window     play in a window\n"
        "  -t, --terminal   play in this terminal\n"
        "  -m, --mute       no tones; the bell is the terminal's own (none in a window)\n"
        "      --terminal-colors  in the terminal, its own theme's sixteen colours\n"
        "                   rather than the PC's (NO_COLOR set: none at all)\n"
        "  -r, --house-rules  a player who takes over a running total must roll at\n"
        "                   least once before passing it on (Return on pass beeps\n"
        "                   until then; picking up all five and rolling counts).\n"
        "                   As the rules stand, a total can be passed back and forth\n"
        "                   and banked each time; the house rule stops that.\n"
        "      --resume     go on with the saved game, straight to the play field\n"
        "      --history    show the last 20 finished games and end\n"
        "      --stats      show each player's games, wins, win rate, average total,\n"
        "                   best turn and KAZOOT rate, and end. Both count a turn\n"
        "                   only when its player rolled in it; the best turn is\n"
        "                   the most banked by one pass after a roll, the KAZOOT\n"
        "                   rate the share of those turns lost to a KAZOOT\n"
        "      --instant    computer players press their keys at once, not at a\n"
        "                   person's pace of three a second\n"
        "      --join LINK  play a seat of a room on kazoot-server, by its link\n"
        "                   (http://HOST:PORT/?room=CODE; ?watch=CODE only watches),\n"
        "                   in this terminal or, with --window, in a window\n"
        "      --seat NAME  in the room, take the seat of that name as soon as the\n"
        "                   game has it (without it: the last free seat once the\n"
        "                   game begins; the opener most often typed theirs first)\n"
        "      --watch      in the room, take no seat: only watch\n"
        "  -h, --help       show this help and end\n"
        "  -V, --version    show the version and end\n"
        "Without --window or --terminal the game plays in the terminal it was started\n"
        "from, else in a window when there is a display (DISPLAY, WAYLAND_DISPLAY).\n"
        "In the window Alt+Enter or F11 fills the display; KAZOOT_ASPECT=4:3 draws the\n"
        "screen in the PC monitor's shape.\n"
        "\n"
        "Saved games: a game is saved after every move, in $XDG_STATE_HOME/kazoot\n"
        "(~/.local/state/kazoot). If the program ends in the middle of a game, however\n"
        "it ends, kazoot --resume goes on with it: the same screen, the same player to\n"
        "move, the same dice to come. A game won, or quit with q twice, is no longer\n"
        "saved. Every game won is added to $XDG_DATA_HOME/kazoot/history.jsonl\n"
        "(~/.local/share/kazoot), one line of JSON a game.\n"
        "\n"
        "Rooms: with --join the game is the room's, played on its server; this\n"
        "machine shows its screen, sends the keys (only the player to move and, between\n"
        "games, the room's owner have theirs taken), and sounds its tones. The seat's\n"
        "token is kept in $XDG_STATE_HOME/kazoot/rooms, so the same link takes the same\n"
        "seat back; a dropped connection is tried again by itself. Ctrl+C leaves the\n"
        "room (the seat stays yours).\n"
        "\n"
        "Keys: at the menu 1 plays, 2 quits, 3 shows the mail-in form. In a game\n"
        "Return carries out the option under the arrow (roll; pass; pick up all five\n"
        "dice and roll), Up and Down move the arrow, Left and Right the die marker,\n"
        "Space sets aside the die under it; i shows the rules, p the points, o the\n"
        "odds; q twice ends the game. kazoot(6) lists the keys of every screen.\n"
        "\n"
        "Computer players: at a player's name, F2 seats the easy computer player and\n"
        "F3 the hard one (the field fills with its name; Return accepts it). In its\n"
        "turn it plays through the keys; the keyboard waits, but q twice still quits.\n"
        "\n"
        "Pictures: the images folder beside the program, else the data folder of a\n"
        "copy installed beside it (../share/kazoot/images or\n"
        "../share/games/kazoot/images), else\n";
    // Finishes the sentence that the text above leaves open at "else": the last place where
    // pictures are looked for.
    text += std::string("  ") + KAZOOT_DATA_DIR + "\n";
    text +=
        "\n"
        "Exit status:\n"
        "  0        the game was quit from the menu, or --help or --version\n"
        "  1        a fault: a missing or damaged picture, the printer, a terminal\n"
        "           or window that cannot be used\n"
        "  2        started the wrong way: a bad option, or no terminal or display\n"
        "           to play on\n"
        "  128+N    ended by signal N: 129 the terminal went away, 130 Ctrl+C,\n"
        "           143 a termination signal\n";
    return text;
}

std::string versionText() { return std::string("kazoot ") + KAZOOT_VERSION + "\n"; }

}  // namespace kazoot
