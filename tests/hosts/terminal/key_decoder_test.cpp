/*
 * These tests feed terminal byte sequences into a KeyDecoder and compare the PC keys that come out
 * with tables of expected keys. No terminal or real clock is used: each test passes its own times
 * in seconds, so network lag and escape timeouts are plain numbers. The usual path is feed, which
 * appends keys to a queue, then deadline, which tells whether bytes are still held back, then
 * expire, which takes them once that time has come. A decoder carries held bytes from one feed to
 * the next, so the cases each build their own.
 */
#include "hosts/terminal/key_decoder.h"

#include <curses.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/pc_keys.h"
#include "console/utf8.h"
#include "hosts/terminal/terminal_keys.h"

#include <term.h>  // last: it defines a macro for every capability name

namespace kazoot {
namespace {

using Keys = std::vector<HostKey>;

// The flag keeps two overlapping number ranges apart: extended(77) is the Right arrow, while
// ordinary(77) is a capital M.
HostKey extended(std::uint8_t scanCode) { return {true, scanCode}; }
HostKey ordinary(std::uint8_t code) { return {false, code}; }

// The terminals the decoder is tried under; the keys of today's terminals
// must come out the same whatever TERM says.
const char* const kTerms[] = {"xterm-256color", "tmux-256color", "screen", "vt100", "ansi", "linux", "rxvt-unicode"};

// The key sequences TERM's description names, read the way the host reads them.
std::vector<KnownSequence> describedFor(const char* term) {
    // setupterm wants a file descriptor for its output; the null device keeps the test's own
    // output free of it.
    const int devNull = ::open("/dev/null", O_WRONLY);
    // Passing a status pointer makes setupterm return an error for an unknown TERM; with a null
    // pointer it would print a message and exit the whole test program.
    int status = 0;
    std::vector<KnownSequence> sequences;
    if (setupterm(term, devNull, &status) == OK) {
        // This takes no argument because it reads terminfo's current terminal, so it must run
        // after setupterm and before del_curterm.
        sequences = describedKeySequences();
        del_curterm(cur_term);
        // cur_term is global to the process, so it is cleared here rather than left pointing at
        // the freed description when the next TERM is set up.
        cur_term = nullptr;
    }
    ::close(devNull);
    // Status 1 means the description was found. The check is non-fatal, so an absent terminal
    // still fails the test while the caller goes on with an empty list.
    EXPECT_EQ(status, 1) << "no terminal description for " << term;
    return sequences;
}

// Feed bytes one at a time, `gapSeconds` apart, and collect the keys.
Keys feedSplit(KeyDecoder& decoder, std::string_view bytes, double gapSeconds, double& now) {
    // Nothing here calls expire, so a held byte can only be given up by a later feed that sees its
    // time has passed. With a gap of 0.06, ESC [ A arrives at 0.0, 0.06 and 0.12.
    std::deque<HostKey> keys;
    for (char byte : bytes) {
        decoder.feed(std::string_view(&byte, 1), now, keys);
        // The time also moves on after the last byte, so `now` comes back as the moment a next
        // byte would arrive.
        now += gapSeconds;
    }
    return {keys.begin(), keys.end()};
}

// Many cases end in an extra z as a marker. If the decoder stops too early, the rest of the
// sequence shows up as keys before the z; if it reads too far, the z is lost.
struct SequenceCase {
    const char* name;
    // This is read up to its first NUL, so a case cannot hold a zero byte.
    const char* bytes;
    Keys keys;
};

// What terminals send for the keys the PC keyboard has, and for keys it lacks.
const SequenceCase kSequences[] = {
    {"Up, normal cursor mode", "\033[A", {extended(72)}},
    {"Down, application cursor mode", "\033OB", {extended(80)}},
    {"Left", "\033[D", {extended(75)}},
    {"Right", "\033OC", {extended(77)}},
    {"Home", "\033[H", {extended(71)}},
    {"Home, application mode", "\033OH", {extended(71)}},
    {"Home, editing pad", "\033[1~", {extended(71)}},
    {"Home, rxvt", "\033[7~", {extended(71)}},
    {"End", "\033[F", {extended(79)}},
    {"End, editing pad", "\033[4~", {extended(79)}},
    {"End, rxvt", "\033[8~", {extended(79)}},
    {"Page Up", "\033[5~", {extended(73)}},
    {"Page Down", "\033[6~", {extended(81)}},
    {"Insert", "\033[2~", {extended(82)}},
    {"Delete", "\033[3~", {extended(83)}},
    {"F1", "\033OP", {extended(59)}},
    {"F1, rxvt", "\033[11~", {extended(59)}},
    {"F1, Linux console", "\033[[A", {extended(59)}},
    {"F5, Linux console", "\033[[E", {extended(63)}},
    {"F5", "\033[15~", {extended(63)}},
    {"F8", "\033[19~", {extended(66)}},
    {"F9", "\033[20~", {extended(67)}},
    {"F10", "\033[21~", {extended(68)}},
    {"F11", "\033[23~", {extended(133)}},
    {"F12", "\033[24~", {extended(134)}},
    {"Shift+Up is Up", "\033[1;2A", {extended(72)}},
    {"Shift+F5", "\033[15;2~", {extended(88)}},
    {"Ctrl+F1", "\033[1;5P", {extended(94)}},
    {"Alt+F12", "\033[24;3~", {extended(140)}},
    {"Ctrl+Left", "\033[1;5D", {extended(115)}},
    {"Ctrl+Right", "\033[1;5C", {extended(116)}},
    {"Ctrl+Left, old form", "\033O5D", {extended(115)}},
    {"Ctrl+Left, rxvt", "\033Od", {extended(115)}},
    {"Shift+Up, rxvt", "\033[a", {extended(72)}},
    {"Ctrl+Insert", "\033[2;5~", {extended(146)}},
    {"Ctrl+Insert, rxvt", "\033[2^", {extended(146)}},
    {"Shift+Delete, rxvt", "\033[3$", {extended(83)}},
    {"Alt+Up", "\033[1;3A", {extended(152)}},
    {"Meta+Down is Alt+Down", "\033[1;9B", {extended(160)}},
    {"Ctrl+Home", "\033[1;5H", {extended(119)}},
    {"Shift+Tab", "\033[Z", {extended(15)}},
    {"keypad 7 is Home", "\033Ow", {extended(71)}},
    {"keypad 9 is Page Up", "\033Oy", {extended(73)}},
    {"keypad 1 is End", "\033Oq", {extended(79)}},
    {"keypad 3 is Page Down", "\033Os", {extended(81)}},
    {"keypad 8 is Up", "\033Ox", {extended(72)}},
    {"keypad 0 is Insert", "\033Op", {extended(82)}},
    {"keypad Enter is Return", "\033OM", {ordinary(13)}},
    {"keypad minus", "\033Om", {ordinary('-')}},
    {"Alt+x", "\033x", {extended(45)}},
    {"Alt+Q", "\033Q", {extended(16)}},
    {"Alt+1", "\0331", {extended(120)}},
    {"Escape struck just before an arrow", "\033\033[B", {ordinary(27), extended(80)}},
    {"keypad 5 has no key", "\033Ouz", {ordinary('z')}},
    {"Ctrl+keypad 5 has no key", "\033[1;5Ez", {ordinary('z')}},
    {"focus report", "\033[Iz", {ordinary('z')}},
    {"mouse report", "\033[<0;12;5Mz", {ordinary('z')}},
    {"mouse report, urxvt form", "\033[32;18;5Mz", {ordinary('z')}},
    {"mouse report, X10 form: a click at column 18 is no 2", "\033[M 2(z", {ordinary('z')}},
    {"mouse report, X10 form with a column beyond 95 in UTF-8", "\033[M#\xc3\xa8!z", {ordinary('z')}},
    {"colour reply ended by ESC \\", "\033]11;rgb:0000/0000/0000\033\\z", {ordinary('z')}},
    {"colour reply ended by BEL", "\033]10;rgb:ffff/ffff/ffff\az", {ordinary('z')}},
    {"setting reply (DCS)", "\033P1$r0m\033\\z", {ordinary('z')}},
    {"APC, PM and SOS strings", "\033_Gi=1;OK\033\\\033^1\033\\\033X2\033\\z", {ordinary('z')}},
    {"a string cut short by a new sequence", "\033]11;rgb:0\033[Az", {extended(72), ordinary('z')}},
    {"Insert as 8-bit CSI", "\x9b\x32\x7e", {extended(82)}},
    {"Up as 8-bit CSI written in UTF-8", "\xc2\x9b\x41", {extended(72)}},
    {"8-bit colour reply ended by 8-bit ST", "\x9d\x31\x31;rgb:0/0/0\x9cz", {ordinary('z')}},
    {"paste marker", "\033[200~z", {ordinary('z')}},
    {"F13 and beyond", "\033[25~\033[1;2Sz", {extended(87), ordinary('z')}},
    {"an unknown code", "\033[99~z", {ordinary('z')}},
    {"an unknown letter", "\033[1;5Yz", {ordinary('z')}},
    {"Alt with a punctuation mark", "\033;z", {ordinary('z')}},
    {"a sequence broken by Return", "\033[1;\rz", {ordinary(13), ordinary('z')}},
    {"Ctrl+S and Ctrl+Q are typed", "\x13\x11", {ordinary(19), ordinary(17)}},
};

TEST(KeyDecoder, EverySequenceIsReadWholeUnderEveryTerm) {
    for (const char* term : kTerms) {
        for (const SequenceCase& c : kSequences) {
            SCOPED_TRACE(testing::Message() << "TERM=" << term << ": " << c.name);
            KeyDecoder whole(describedFor(term));
            std::deque<HostKey> keys;
            whole.feed(c.bytes, 0.0, keys);
            EXPECT_EQ(Keys(keys.begin(), keys.end()), c.keys);
            // A pending deadline would mean the decoder still waits for more, and the user would
            // see the key late or get a stray one.
            EXPECT_FALSE(whole.deadline()) << "bytes held back after a whole sequence";

            // The same bytes split by 60 ms of network lag each.
            KeyDecoder split(describedFor(term));
            // A gap of 60 ms is below the 100 ms wait for a lone Escape, so the ESC must not be
            // given out as a key of its own before the next byte comes.
            double now = 0.0;
            EXPECT_EQ(feedSplit(split, c.bytes, 0.06, now), c.keys) << "split by lag";
        }
    }
}

TEST(KeyDecoder, EverySequenceATermDescriptionNamesIsConsumedWhole) {
    for (const char* term : kTerms) {
        for (const KnownSequence& sequence : describedFor(term)) {
            // The first byte is replaced by the word ESC so that a failure message does not send a
            // live escape sequence to the terminal showing it.
            SCOPED_TRACE(testing::Message() << "TERM=" << term << ", ESC" << sequence.bytes.substr(1));
            KeyDecoder decoder(describedFor(term));
            std::deque<HostKey> keys;
            decoder.feed(sequence.bytes, 0.0, keys);
            // One key or none is right, since a description may name keys that have no PC code.
            // Falling apart into single bytes would give several keys.
            EXPECT_LE(keys.size(), 1u) << "bytes of the sequence came out as keys";
            EXPECT_FALSE(decoder.deadline());
        }
    }
}

TEST(KeyDecoder, SequencesOnlyADescriptionNamesFollowIt) {
    // The Linux console sends ESC Tab for Shift+Tab; elsewhere it is Alt+Tab.
    KeyDecoder linuxConsole(describedFor("linux"));
    KeyDecoder xterm(describedFor("xterm-256color"));
    std::deque<HostKey> keys;
    // Both decoders append to the same queue, so the feeding order decides the expected order: 15
    // from the Linux console first, then 165 from xterm.
    linuxConsole.feed("\033\t", 0.0, keys);
    xterm.feed("\033\t", 0.0, keys);
    EXPECT_EQ(Keys(keys.begin(), keys.end()), (Keys{extended(15), extended(165)}));
}

TEST(KeyDecoder, ALoneEscapeWaitsOnlyAsLongAsTheTerminalUserExpects) {
    struct Case {
        const char* name;
        // arrival time, bytes; no bytes: the host takes what is held back, its wait being over
        std::vector<std::pair<double, std::string>> bytes;
        // This is an upper bound on the deadline left after the last bytes. Cases that should end
        // with nothing held back use a loose 5.0.
        double expireAt;  // when the host looks for a deadline
        Keys keys;
    };
    // The expected waits are 0.1 s after a lone ESC and 0.5 s inside a sequence. Once Escape has
    // been given out, a tail at 0.15 s is still read as one key, so ESC, then [2~ gives Escape and
    // Insert; a bracket at 0.8 s is typed text. The split colour reply lasts 0.6 s in all, but
    // each gap of 0.3 s fits the wait.
    const Case cases[] = {
        {"Escape alone", {{0.0, "\033"}}, 0.1, {ordinary(27)}},
        {"an arrow split by 90 ms of lag", {{0.0, "\033"}, {0.09, "[D"}}, 5.0, {extended(75)}},
        {"an arrow split after the bracket", {{0.0, "\033["}, {0.4, "D"}}, 5.0, {extended(75)}},
        {"Escape, then a letter typed later", {{0.0, "\033"}, {0.15, "x"}}, 5.0, {ordinary(27), ordinary('x')}},
        {"a sequence cut off for good leaves nothing", {{0.0, "\033[1;5"}}, 0.5, {}},
        {"ESC O alone is Alt+O", {{0.0, "\033O"}}, 0.5, {extended(24)}},
        {"a split UTF-8 character", {{0.0, "\xc3"}, {0.2, "\xa9"}}, 5.0, {ordinary(130)}},
        {"a broken UTF-8 character is dropped", {{0.0, "\xc3z\xff"}}, 5.0, {ordinary('z')}},
        {"a sequence split 150 ms after its ESC is read whole",
         {{0.0, "\033"}, {0.1, ""}, {0.15, "[2~"}},
         5.0,
         {ordinary(27), extended(82)}},
        {"the same, seen by the decoder only when the rest came",
         {{0.0, "\033"}, {0.15, "[2~"}},
         5.0,
         {ordinary(27), extended(82)}},
        {"a bracket typed long after Escape is a bracket",
         {{0.0, "\033"}, {0.1, ""}, {0.8, "[2"}},
         5.0,
         {ordinary(27), ordinary('['), ordinary('2')}},
        {"a colour reply split by lag",
         {{0.0, "\033]11;rgb:00"}, {0.3, "00/0000/0000\033"}, {0.6, "\\z"}},
         5.0,
         {ordinary('z')}},
        {"a colour reply cut off for good is dropped", {{0.0, "\033]11;rgb:0000"}}, 0.5, {}},
        {"an X10 mouse report split before its row", {{0.0, "\033[M 2"}, {0.3, "(z"}}, 5.0, {ordinary('z')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a list of described sequences, these cases rest on the decoder's built-in
        // knowledge and default waits.
        KeyDecoder decoder;
        std::deque<HostKey> keys;
        for (const auto& [at, bytes] : c.bytes) {
            if (bytes.empty()) {
                const auto due = decoder.deadline();
                // expire is given no time, so it is the caller who must check that the deadline
                // has come. The small tolerance absorbs floating-point rounding.
                ASSERT_TRUE(due && *due <= at + 1e-9) << "nothing was due at " << at;
                decoder.expire(keys);
            } else {
                // A feed may itself come after the deadline. With ESC at 0.0 and x at 0.15, Escape
                // must come out first and then x, not Alt+x.
                decoder.feed(bytes, at, keys);
            }
        }
        const auto due = decoder.deadline();
        if (due) {
            EXPECT_LE(*due, c.expireAt + 1e-9) << "held back longer than expected";
            decoder.expire(keys);
        }
        EXPECT_EQ(Keys(keys.begin(), keys.end()), c.keys);
        // After expire nothing may stay held, or the host would keep waking for a deadline that
        // has been dealt with.
        EXPECT_FALSE(decoder.deadline());
    }
}

TEST(KeyDecoder, EscdelaySetsTheWaitForALoneEscape) {
    struct Case {
        const char* value;
        double alone, sequence;
    };
    // Values are milliseconds, so 25 becomes 0.025 s. Unset, empty, non-numeric and negative
    // values fall back to 0.1 s, but 0 is accepted as no wait. A value of 2000 also lifts the
    // sequence wait from 0.5 to 2.0 s, so that it is not shorter than the wait for a lone Escape.
    const Case cases[] = {
        {nullptr, 0.1, 0.5}, {"", 0.1, 0.5},    {"25", 0.025, 0.5}, {"0", 0.0, 0.5},
        {"2000", 2.0, 2.0},  {"abc", 0.1, 0.5}, {"-5", 0.1, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        const EscapeWait wait = escapeWaitFor(c.value);
        EXPECT_DOUBLE_EQ(wait.aloneSeconds, c.alone);
        EXPECT_DOUBLE_EQ(wait.sequenceSeconds, c.sequence);
    }
}

TEST(KeyDecoder, TypedCharactersBecomeTheirOrdinaryCodes) {
    struct Case {
        const char* name;
        char32_t character;
        // Empty means that the character yields no key at all, which differs from a key with code
        // 0.
        std::optional<HostKey> key;
    };
    const Case cases[] = {
        {"Return (carriage return)", U'\r', ordinary(13)},
        {"Return sent as line feed", U'\n', ordinary(13)},
        {"Backspace sent as DEL", 127, ordinary(8)},
        {"Backspace sent as Ctrl+H", 8, ordinary(8)},
        {"Space", U' ', ordinary(32)},
        {"capital M is not the Right arrow", U'M', ordinary(77)},
        {"e acute is code 130", 0xE9, ordinary(130)},
        {"pound sign is code 156", 0xA3, ordinary(156)},
        {"full block is code 219", 0x2588, ordinary(219)},
        {"euro sign has no code", 0x20AC, std::nullopt},
        {"a note glyph must not act as Return", 0x266A, std::nullopt},
        {"an inverse bullet must not act as Backspace", 0x25D8, std::nullopt},
        {"a left arrow glyph must not act as Escape", 0x2190, std::nullopt},
        {"a heart is code 3", 0x2665, ordinary(3)},
        {"the house is code 127, not Backspace", 0x2302, ordinary(127)},
        {"Ctrl+Space", 0, std::nullopt},
        {"tilde, the last ASCII glyph, is its own code", U'~', ordinary(126)},
        {"U+0080, the first code past ASCII, has no PC code (not C cedilla's 128)", 0x80, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mapping is checked directly first, so a failure only in the second check points to
        // the decoding of UTF-8 or control bytes.
        EXPECT_EQ(pcTypedKey(c.character), c.key);
        // And the same through the decoder, as UTF-8.
        KeyDecoder decoder;
        std::deque<HostKey> keys;
        decoder.feed(utf8Encode(c.character), 0.0, keys);
        // A character without a code must leave the queue empty, with none of its UTF-8 bytes
        // coming out as keys. The euro sign, for example, is three bytes and gives nothing.
        EXPECT_EQ(Keys(keys.begin(), keys.end()), c.key ? Keys{*c.key} : Keys{});
    }
}

}  // namespace
}  // namespace kazoot
