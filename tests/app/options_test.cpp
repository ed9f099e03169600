/*
 * Checks parseOptions and helpText from the outside: command lines go in as vectors of words, and
 * the returned options, error line or help text are compared with what is expected. Most tests
 * walk a table, put the program's name in front of each row's words and print those words when a
 * check fails. Good lines must leave the error empty, and bad ones must give one exact message.
 * The rest cover the limits: very long arguments, calls one after another, an empty vector and the
 * width of the help.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kazoot {
namespace {

// Rows are filled by position, so a row that sets history must also spell out resume before it.
// The last three default to false, which lets most rows stop at host.
struct GoodCase {
    std::vector<std::string> arguments;  // after the program's name
    bool help, version, mute;
    HostRequest host;
    bool resume = false, history = false, stats = false;
};

// Besides the full names, the rows take unique beginnings such as --vers and --hist, and letters
// in one group: -mw is mute and window together. Giving --window and -w is the same choice twice,
// not a conflict.
TEST(ParseOptions, ReadsEveryOptionLongShortAbbreviatedAndGrouped) {
    const std::vector<GoodCase> cases = {
        {{}, false, false, false, HostRequest::automatic},
        {{"--help"}, true, false, false, HostRequest::automatic},
        {{"-h"}, true, false, false, HostRequest::automatic},
        {{"--version"}, false, true, false, HostRequest::automatic},
        {{"-V"}, false, true, false, HostRequest::automatic},
        {{"--vers"}, false, true, false, HostRequest::automatic},
        {{"--window"}, false, false, false, HostRequest::window},
        {{"-w"}, false, false, false, HostRequest::window},
        {{"--terminal"}, false, false, false, HostRequest::terminal},
        {{"--term"}, false, false, false, HostRequest::terminal},
        {{"--mute"}, false, false, true, HostRequest::automatic},
        {{"--mute", "--terminal"}, false, false, true, HostRequest::terminal},
        {{"-mw"}, false, false, true, HostRequest::window},
        {{"--window", "-w"}, false, false, false, HostRequest::window},
        {{"--resume"}, false, false, false, HostRequest::automatic, true},
        {{"--res", "-t"}, false, false, false, HostRequest::terminal, true},
        {{"--hist"}, false, false, false, HostRequest::automatic, false, true},
        {{"--stats", "--history"}, false, false, false, HostRequest::automatic, false, true, true},
    };
    for (const GoodCase& c : cases) {
        // The parser expects the program's name first, as in argv, and does not take it for an
        // option.
        std::vector<std::string> arguments = {"kazoot"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const std::string name = ::testing::PrintToString(c.arguments);
        const ParsedOptions parsed = parseOptions(arguments);
        // Compared with "" rather than just tested, so a failure prints the message. The fields
        // below are all checked for each row, so an option that also switches on another one is
        // caught.
        EXPECT_EQ(parsed.error, "") << name;
        EXPECT_EQ(parsed.options.help, c.help) << name;
        EXPECT_EQ(parsed.options.version, c.version) << name;
        EXPECT_EQ(parsed.options.mute, c.mute) << name;
        EXPECT_EQ(parsed.options.host, c.host) << name;
        EXPECT_EQ(parsed.options.resume, c.resume) << name;
        EXPECT_EQ(parsed.options.history, c.history) << name;
        EXPECT_EQ(parsed.options.stats, c.stats) << name;
    }
}

TEST(ParseOptions, TheHouseRuleIsOffUnlessAskedFor) {
    EXPECT_FALSE(parseOptions({"kazoot"}).options.houseRules);
    EXPECT_FALSE(parseOptions({"kazoot", "--mute"}).options.houseRules);
    // The full name, a shortened one and the letter must act alike. --terminal follows each to
    // show that the option takes no value and leaves the next word to be read as usual.
    for (const char* asked : {"--house-rules", "--house", "-r"}) {
        const ParsedOptions parsed = parseOptions({"kazoot", asked, "--terminal"});
        EXPECT_EQ(parsed.error, "") << asked;
        EXPECT_TRUE(parsed.options.houseRules) << asked;
        EXPECT_EQ(parsed.options.host, HostRequest::terminal) << asked;
    }
    EXPECT_NE(helpText().find("--house-rules"), std::string::npos);
}

// Each row holds only the middle of the message. An option is named as typed but without its
// value: --colour=red is reported as '--colour', and --win=1 as '--win', not '--window'. From a
// group only the bad letter is named, so -mx gives '-x'. After "--" even --help is a plain
// argument, and a --help later on the line does not hide an earlier mistake. A missing value
// (--join) and an empty one (--join=) have different messages.
TEST(ParseOptions, AWrongCommandLineIsOneLineNamingWhatWasWrong) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--colour"}, "unknown option '--colour'"},
        {{"--colour=red"}, "unknown option '--colour'"},
        {{"-x"}, "unknown option '-x'"},
        {{"-mx"}, "unknown option '-x'"},
        {{"--mute", "-xm"}, "unknown option '-x'"},  // the letter, not the argument before it
        {{"--mute=yes"}, "option '--mute' takes no value"},
        {{"--win=1"}, "option '--win' takes no value"},
        {{"--stats=all"}, "option '--stats' takes no value"},
        {{"--window", "--terminal"}, "--window and --terminal cannot both be given"},
        {{"-t", "-w"}, "--window and --terminal cannot both be given"},
        {{"extra"}, "unexpected argument 'extra'"},
        {{"--mute", "extra", "--help"}, "unexpected argument 'extra'"},
        {{"--", "--help"}, "unexpected argument '--help'"},
        {{"\033]0;owned\007"}, "unexpected argument '\\x1B]0;owned\\x07'"},  // never acts on the terminal
        {{"--\033[2J"}, "unknown option '--\\x1B[2J'"},
        {{"--terminal-colors=yes"}, "option '--terminal-colors' takes no value"},
        {{"--join"}, "option '--join' needs a value"},
        {{"--join="}, "--join needs a value that is not empty"},
        {{"--seat", "Ann"}, "--seat needs --join LINK"},
        {{"--watch"}, "--watch needs --join LINK"},
        {{"--watch=yes", "--join", "L"}, "option '--watch' takes no value"},
        {{"--join", "L", "--seat", "Ann", "--watch"}, "--seat and --watch cannot both be given"},
        {{"--join", "L", "--resume"}, "--join and --resume cannot both be given: the room keeps its own game"},
    };
    for (const auto& [words, expected] : cases) {
        std::vector<std::string> arguments = {"kazoot"};
        arguments.insert(arguments.end(), words.begin(), words.end());
        const std::string error = parseOptions(arguments).error;
        const std::string name = ::testing::PrintToString(words);
        // The whole line is compared, so a second message or a line break added to it would fail
        // too. Control bytes come back as visible text: the escape byte 033 is written as \x1B.
        EXPECT_EQ(error, "kazoot: " + expected + " (kazoot --help lists the options)") << name;
    }
}

TEST(ParseOptions, JoinTakesTheRoomsLinkAndTheSeatWished) {
    // The value may be the next word or follow '='. The link has an '=' of its own, so in the
    // second form below only the first '=' may split the word.
    const ParsedOptions seat = parseOptions({"kazoot", "--join", "http://h:1/?room=x", "--seat=Ann", "-w"});
    EXPECT_EQ(seat.error, "");
    EXPECT_EQ(seat.options.joinLink, "http://h:1/?room=x");
    EXPECT_EQ(seat.options.seatName, "Ann");
    EXPECT_EQ(seat.options.host, HostRequest::window);
    const ParsedOptions watch = parseOptions({"kazoot", "--join=http://h:1/?room=x", "--watch"});
    EXPECT_EQ(watch.error, "");
    EXPECT_TRUE(watch.options.watch);
    // Without --join the link stays empty, which differs from --join= on the command line: that is
    // an error.
    EXPECT_EQ(parseOptions({"kazoot"}).options.joinLink, "");
}

// --t and --term are beginnings of both --terminal and --terminal-colors, yet must be read as
// --terminal and not refused as unclear. Only from --terminal- on, as in --terminal-c, is the
// longer option meant. Asking for the colours does not choose the terminal as host, so the first
// row stays automatic.
TEST(ParseOptions, TerminalColoursKeepTheAbbreviationsOfTerminalForTerminal) {
    struct Case {
        std::vector<std::string> arguments;
        bool terminalColors;
        HostRequest host;
    };
    const Case cases[] = {
        {{"--terminal-colors"}, true, HostRequest::automatic},
        {{"--terminal-c", "-t"}, true, HostRequest::terminal},
        {{"--term"}, false, HostRequest::terminal},
        {{"--t"}, false, HostRequest::terminal},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"kazoot"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ParsedOptions parsed = parseOptions(arguments);
        EXPECT_EQ(parsed.error, "") << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(parsed.options.terminalColors, c.terminalColors) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(parsed.options.host, c.host) << ::testing::PrintToString(c.arguments);
    }
}

TEST(ParseOptions, AHugeArgumentGivesAnErrorLineOfBoundedLength) {
    // The argument is quoted in the message, so its 120000 letters must be cut.
    const ParsedOptions parsed = parseOptions({"kazoot", std::string(120000, 'x')});
    EXPECT_LT(parsed.error.size(), 300u);
    // The dots stand inside the closing quote, to show that the argument itself was shortened.
    EXPECT_NE(parsed.error.find("xxx...'"), std::string::npos) << parsed.error;
}

TEST(ParseOptions, StartsAfreshOnEveryCallAndLeavesTheArgumentsAlone) {
    // In -mx the m is good and the x is not, so the parser stops with a group of letters half
    // read. If the place in that group, or a choice already made, outlived the call, the next one
    // would start wrong.
    const std::vector<std::string> bad = {"kazoot", "-mx", "--window"};
    ASSERT_NE(parseOptions(bad).error, "");
    // A call after one that stopped in the middle of a group of letters.
    const ParsedOptions again = parseOptions({"kazoot", "--terminal"});
    EXPECT_EQ(again.error, "");
    EXPECT_EQ(again.options.host, HostRequest::terminal);
    // Not even a program name is given here: a vector without a first element must be taken as a
    // line without options.
    EXPECT_EQ(parseOptions({}).error, "");
}

TEST(HelpText, NamesEveryOptionTheKeysThePicturesAndEveryExitStatus) {
    const std::string help = helpText();
    // The exit statuses are looked for with spaces around them, so "  0 " is not met by the last
    // digit of 130. The folder of the installed pictures comes from the build, so the help must
    // name the one this build was given.
    for (const char* part : {"Usage: kazoot",
                             "--window",
                             "--terminal",
                             "--mute",
                             "--help",
                             "--version",
                             "--resume",
                             "--history",
                             "--stats",
                             "--join LINK",
                             "--seat NAME",
                             "--watch",
                             "kazoot/rooms",
                             ".local/state/kazoot",
                             "history.jsonl",
                             "Return",
                             "Space",
                             "images",
                             KAZOOT_DATA_DIR,
                             "kazoot(6)",
                             "  0 ",
                             "  1 ",
                             "  2 ",
                             "128+N",
                             "130"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
    std::size_t start = 0;
    // Takes one line per turn, from start up to the next line break. For "ab\ncd\n" the breaks are
    // at 2 and 5, both lines are 2 long, and start ends at 6.
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
        // Counts bytes, not columns, without the line break; 79 fits a terminal of 80 columns.
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    }
    // start lies just after the last line break. Were the final line left open, start would stay
    // before its first letter and the sizes would differ; that line would also have missed the
    // width check.
    EXPECT_EQ(start, help.size()) << "the help ends with a new line";
}

}  // namespace
}  // namespace kazoot
