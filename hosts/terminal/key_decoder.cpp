#include "hosts/terminal/key_decoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "console/cp437.h"
#include "console/pc_keys.h"
#include "console/utf8.h"

namespace kazoot {

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kBel = 0x07;
constexpr unsigned char kSt8 = 0x9C;            // the string terminator as one byte (ESC and a backslash)
constexpr std::size_t kLongestParameters = 16;  // more parameter bytes than any key sends: not a key
constexpr double kLongestWaitSeconds = 10.0;    // an ESCDELAY beyond this is taken as this

// What one step of decoding found at the front of the bytes held back.
struct Decoded {
    bool complete = false;     // false: wait for more bytes
    std::size_t consumed = 0;  // bytes the step used up
    std::optional<HostKey> key;
};

constexpr Decoded kIncomplete{};

HostKey escapeKey() { return HostKey{false, ascii::escape}; }
HostKey ordinaryKey(char code) { return HostKey{false, static_cast<std::uint8_t>(code)}; }

// F1 to F12 by number.
PcKeyName functionKey(int number) { return static_cast<PcKeyName>(static_cast<int>(PcKeyName::f1) + number - 1); }

// The shift keys in an xterm modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta, taken as Alt).
PcModifiers modifiersFrom(int parameter) {
    const int bits = parameter > 1 ? parameter - 1 : 0;
    return {(bits & 1) != 0, (bits & 4) != 0, (bits & 10) != 0};
}

// The numbers of a parameter string split at ';' (-1 for an empty one), or
// nothing when it holds anything else (private markers, sub-parameters).
std::optional<std::vector<int>> parameterNumbers(std::string_view text) {
    std::vector<int> numbers;
    int value = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 99999);
        } else if (c == ';') {
            numbers.push_back(value);
            value = -1;
        } else {
            return std::nullopt;
        }
    }
    numbers.push_back(value);
    return numbers;
}

// The key of a VT220-style code, ESC [ code ~ (rxvt's 7 and 8 for Home and End included).
std::optional<PcKeyName> codeKey(int code) {
    switch (code) {
        case 1:
        case 7: return PcKeyName::home;
        case 2: return PcKeyName::insert;
        case 3: return PcKeyName::del;
        case 4:
        case 8: return PcKeyName::end;
        case 5: return PcKeyName::pageUp;
        case 6: return PcKeyName::pageDown;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return functionKey(code - 10);  // F1-F5
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return functionKey(code - 11);  // F6-F10
        case 23:
        case 24: return functionKey(code - 12);  // F11, F12
        default: return std::nullopt;
    }
}

// The key of a final letter that CSI and SS3 share.
std::optional<PcKeyName> letterKey(char final) {
    switch (final) {
        case 'A': return PcKeyName::up;
        case 'B': return PcKeyName::down;
        case 'C': return PcKeyName::right;
        case 'D': return PcKeyName::left;
        case 'H': return PcKeyName::home;
        case 'F': return PcKeyName::end;
        case 'P': return PcKeyName::f1;
        case 'Q': return PcKeyName::f2;
        case 'R': return PcKeyName::f3;
        case 'S': return PcKeyName::f4;
        default: return std::nullopt;
    }
}

// rxvt's arrows with a shift key: a lower-case final letter.
std::optional<PcKeyName> rxvtArrow(char final) {
    switch (final) {
        case 'a': return PcKeyName::up;
        case 'b': return PcKeyName::down;
        case 'c': return PcKeyName::right;
        case 'd': return PcKeyName::left;
        default: return std::nullopt;
    }
}

// The key of ESC [ parameters final, if the PC keyboard has it.
std::optional<HostKey> csiKey(std::string_view parameters, char final) {
    const auto numbers = parameterNumbers(parameters);
    if (!numbers || numbers->size() > 2) return std::nullopt;
    const int first = (*numbers)[0];
    const int modifier = numbers->size() == 2 ? (*numbers)[1] : 1;
    const bool plain = numbers->size() == 1;
    switch (final) {
        case '~':
            if (const auto name = codeKey(first)) return pcKey(*name, modifiersFrom(modifier));
            return std::nullopt;
        case '$':  // rxvt: the code with Shift
        case '^':  // with Ctrl
        case '@':  // with Ctrl and Shift
            if (const auto name = codeKey(first); name && plain) {
                return pcKey(*name, PcModifiers{final != '^', final != '$', false});
            }
            return std::nullopt;
        case 'Z': {  // Shift+Tab
            PcModifiers modifiers = modifiersFrom(modifier);
            modifiers.shift = true;
            return first <= 1 ? pcKey(PcKeyName::tab, modifiers) : std::nullopt;
        }
        default: break;
    }
    if (const auto name = rxvtArrow(final); name && parameters.empty()) return pcKey(*name, PcModifiers{true});
    if (const auto name = letterKey(final); name && first <= 1) return pcKey(*name, modifiersFrom(modifier));
    return std::nullopt;
}

// The keypad's keys in application mode, ESC O letter: the PC's keypad with
// Num Lock off (7 Home, 9 Page Up, 1 End, 3 Page Down, 0 Insert, . Delete)
// and its operators as they are typed.
std::optional<HostKey> keypadKey(char final, PcModifiers modifiers) {
    switch (final) {
        case 'p': return pcKey(PcKeyName::insert, modifiers);    // 0
        case 'q': return pcKey(PcKeyName::end, modifiers);       // 1
        case 'r': return pcKey(PcKeyName::down, modifiers);      // 2
        case 's': return pcKey(PcKeyName::pageDown, modifiers);  // 3
        case 't': return pcKey(PcKeyName::left, modifiers);      // 4
        case 'v': return pcKey(PcKeyName::right, modifiers);     // 6
        case 'w': return pcKey(PcKeyName::home, modifiers);      // 7
        case 'x': return pcKey(PcKeyName::up, modifiers);        // 8
        case 'y': return pcKey(PcKeyName::pageUp, modifiers);    // 9
        case 'n': return pcKey(PcKeyName::del, modifiers);       // .
        case 'M': return ordinaryKey(ascii::enter);              // Enter
        case 'j': return ordinaryKey('*');
        case 'k': return ordinaryKey('+');
        case 'l': return ordinaryKey(',');
        case 'm': return ordinaryKey('-');
        case 'o': return ordinaryKey('/');
        case 'X': return ordinaryKey('=');
        default: return std::nullopt;  // 'u', the keypad's 5, has no key
    }
}

// The key of ESC O parameters final, if the PC keyboard has it.
std::optional<HostKey> ss3Key(std::string_view parameters, char final) {
    const auto numbers = parameterNumbers(parameters);
    if (!numbers || numbers->size() > 2) return std::nullopt;
    // Old terminals put the modifier right after the O (ESC O 5 D).
    const PcModifiers modifiers = modifiersFrom(numbers->back());
    if (const auto name = letterKey(final)) return pcKey(*name, modifiers);
    if (const auto name = rxvtArrow(final)) return pcKey(*name, PcModifiers{false, true, false});  // rxvt's Ctrl+arrows
    return keypadKey(final, modifiers);
}

// Alt held with an ASCII character, as the PC reports it.
std::optional<HostKey> altKey(unsigned char character) {
    if (character == ascii::tab) return pcKey(PcKeyName::tab, PcModifiers{false, false, true});
    return pcAltKey(character);
}

}  // namespace

EscapeWait escapeWaitFor(const char* escdelay) {
    EscapeWait wait;
    if (escdelay == nullptr || *escdelay == '\0') return wait;
    char* end = nullptr;
    errno = 0;
    const long milliseconds = std::strtol(escdelay, &end, 10);
    if (errno != 0 || *end != '\0' || milliseconds < 0) return wait;
    wait.aloneSeconds = std::min(static_cast<double>(milliseconds) / 1000.0, kLongestWaitSeconds);
    wait.sequenceSeconds = std::max(wait.sequenceSeconds, wait.aloneSeconds);
    return wait;
}

KeyDecoder::KeyDecoder(std::vector<KnownSequence> known, EscapeWait wait) : wait_(wait) {
    // CSI and SS3 sequences are read by their grammar alone, the same under
    // every TERM (the vt100 description calls its keypad's keys F5-F10);
    // the description only adds the escape sequences of other shapes.
    for (KnownSequence& sequence : known) {
        const std::string& bytes = sequence.bytes;
        if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == kEsc && bytes[1] != '[' && bytes[1] != 'O') {
            known_.push_back(std::move(sequence));
        }
    }
}

namespace {

// What the bytes at the front open: a control sequence (CSI or SS3), a
// control string (OSC, DCS, SOS, PM, APC) or neither; in the 7-bit form (ESC
// and a character), the 8-bit form (one byte 0x80-0x9F, which is no UTF-8
// character) or the 8-bit form written in UTF-8 (0xC2 and the byte).
struct Introducer {
    enum class Kind { none, csi, ss3, string } kind = Kind::none;
    std::size_t length = 0;
    bool eightBit = false;  // a string opened this way may also end with the one-byte terminator
};

// The kind of what a C1 control code (0x80-0x9F) opens.
Introducer::Kind c1Kind(unsigned char code) {
    switch (code) {
        case 0x9B: return Introducer::Kind::csi;
        case 0x8F: return Introducer::Kind::ss3;
        case 0x90:  // DCS
        case 0x98:  // SOS
        case 0x9D:  // OSC
        case 0x9E:  // PM
        case 0x9F:  // APC
            return Introducer::Kind::string;
        default: return Introducer::Kind::none;
    }
}

// What opens at the front of `s` (which is not empty).
Introducer introducerAt(std::string_view s) {
    const auto first = static_cast<unsigned char>(s[0]);
    if (first >= 0x80 && first <= 0x9F) return {c1Kind(first), 1, true};
    if (s.size() < 2) return {};
    const auto second = static_cast<unsigned char>(s[1]);
    if (first == 0xC2 && second >= 0x80 && second <= 0x9F) return {c1Kind(second), 2, true};
    if (first != kEsc) return {};
    switch (second) {
        case '[': return {Introducer::Kind::csi, 2};
        case 'O': return {Introducer::Kind::ss3, 2};
        case 'P':  // DCS
        case 'X':  // SOS
        case ']':  // OSC
        case '^':  // PM
        case '_':  // APC
            return {Introducer::Kind::string, 2};
        default: return {};
    }
}

constexpr std::size_t kLongestString = 65536;  // a control string held back this long is dropped unfinished

// A control string from its introducer up to its terminator (ESC \, BEL, or
// after an 8-bit introducer also the one-byte 0x9C), which terminals send as
// replies (a colour, a setting) and never as keys: it is dropped whole. An
// ESC inside that is not the terminator ends it too and starts afresh. A
// string cut off for good is dropped as far as it came, like an unfinished
// sequence (so Alt with P, X, ], ^ or _ is no key here: the game has none).
Decoded controlString(std::string_view s, Introducer opened, bool final) {
    for (std::size_t i = opened.length; i < s.size(); ++i) {
        const auto byte = static_cast<unsigned char>(s[i]);
        if (byte == kBel || (opened.eightBit && byte == kSt8)) return {true, i + 1, std::nullopt};
        if (byte == kEsc) {
            if (i + 1 == s.size() && !final) return kIncomplete;
            const bool terminator = i + 1 < s.size() && s[i + 1] == '\\';
            return {true, terminator ? i + 2 : i, std::nullopt};
        }
    }
    if (!final && s.size() < kLongestString) return kIncomplete;
    return {true, s.size(), std::nullopt};
}

// The bytes one coordinate of an X10 mouse report takes from `at` on: one,
// or two where the terminal writes coordinates beyond 95 in UTF-8; 0 when
// more must come first.
std::size_t mouseCoordinateLength(std::string_view s, std::size_t at) {
    if (at >= s.size()) return 0;
    const auto byte = static_cast<unsigned char>(s[at]);
    if (byte < 0xC2 || byte > 0xDF) return 1;
    if (at + 1 >= s.size()) return 0;
    return isUtf8Continuation(static_cast<unsigned char>(s[at + 1])) ? 2 : 1;
}

// Decode the front of the bytes held back. `final`: no more bytes will come
// for them, so whatever is unfinished is decided now.
Decoded decodeFront(std::string_view s, const std::vector<KnownSequence>& known, bool final) {
    const std::size_t size = s.size();
    const auto at = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto unfinished = [&](std::size_t consumed, std::optional<HostKey> key = std::nullopt) {
        return final ? Decoded{true, consumed, key} : kIncomplete;
    };

    const Introducer opened = introducerAt(s);
    // A key the description names in a string's shape (the VT52's F1 is ESC P) stays that key.
    const bool named = std::any_of(known.begin(), known.end(), [&](const KnownSequence& sequence) {
        return opened.length == 2 && sequence.bytes.compare(0, 2, s.substr(0, 2)) == 0;
    });
    if (opened.kind == Introducer::Kind::string && !named) return controlString(s, opened, final);

    if (opened.kind == Introducer::Kind::csi || opened.kind == Introducer::Kind::ss3) {
        const bool csi = opened.kind == Introducer::Kind::csi;
        const std::size_t first = opened.length;            // where the parameters begin
        const bool escForm = at(0) == kEsc;                 // ESC [ or ESC O, which alone are Alt with [ or O
        if (csi && escForm && size >= 3 && at(2) == '[') {  // the Linux console's F1-F5: ESC [ [ A-E
            if (size < 4) return unfinished(size);
            const char letter = s[3];
            return {true, 4, letter >= 'A' && letter <= 'E' ? pcKey(functionKey(letter - 'A' + 1)) : std::nullopt};
        }
        std::size_t i = first;
        while (i < size && at(i) >= 0x30 && at(i) <= 0x3F) ++i;  // parameters
        const std::size_t parametersEnd = i;
        while (csi && i < size && at(i) >= 0x20 && at(i) <= 0x2F && at(i) != '$') ++i;  // intermediates
        if (i - first > kLongestParameters) return {true, i, std::nullopt};
        if (i == size) return unfinished(size, size == 2 && escForm ? altKey(at(1)) : std::nullopt);
        const unsigned char last = at(i);
        if (last < 0x20 || last > 0x7E) {
            // Not a sequence after all: ESC [ or ESC O alone is Alt with that
            // character; a broken one is dropped. The byte starts afresh.
            return {true, i, i == 2 && escForm ? altKey(at(1)) : std::nullopt};
        }
        const std::string_view parameters = s.substr(first, parametersEnd - first);
        if (i > parametersEnd) return {true, i + 1, std::nullopt};  // intermediates: no key sends them
        const char finalByte = static_cast<char>(last);
        if (csi && finalByte == 'M' && parameters.empty()) {
            // A mouse report in the X10 form: button, column and row follow as
            // three characters, which are no keys.
            std::size_t end = i + 1;
            for (int coordinate = 0; coordinate < 3; ++coordinate) {
                const std::size_t length = mouseCoordinateLength(s, end);
                if (length == 0) return unfinished(size);
                end += length;
            }
            return {true, end, std::nullopt};
        }
        return {true, i + 1, csi ? csiKey(parameters, finalByte) : ss3Key(parameters, finalByte)};
    }

    if (at(0) != kEsc) {  // a character, in UTF-8
        const std::size_t length = utf8Length(at(0));
        if (length == 0) return {true, 1, std::nullopt};
        if (length == 1) return {true, 1, pcTypedKey(at(0))};
        for (std::size_t i = 1; i < length; ++i) {
            if (i >= size) return unfinished(size);
            if (!isUtf8Continuation(at(i))) return {true, i, std::nullopt};  // broken: the byte starts afresh
        }
        const auto point = utf8Decode(s.substr(0, length));
        return {true, length, point ? pcTypedKey(*point) : std::nullopt};
    }

    if (size == 1) return unfinished(1, escapeKey());
    const unsigned char second = at(1);
    if (second == kEsc) return {true, 1, escapeKey()};  // Escape struck twice, or just before a sequence

    // A sequence only the terminal description names: the longest that
    // matches, after waiting while the bytes could still become a longer one.
    bool couldGrow = false;
    std::size_t best = 0;
    std::optional<HostKey> bestKey;
    for (const KnownSequence& sequence : known) {
        const std::string& bytes = sequence.bytes;
        if (bytes.size() <= size && s.compare(0, bytes.size(), bytes) == 0 && bytes.size() > best) {
            best = bytes.size();
            bestKey = sequence.key;
        } else if (bytes.size() > size && bytes.compare(0, size, s) == 0) {
            couldGrow = true;
        }
    }
    if (couldGrow && !final) return kIncomplete;
    if (best > 0) return {true, best, bestKey};

    // Alt with a character; the PC has no Alt keys beyond ASCII.
    if (second < 0x80) return {true, 2, altKey(second)};
    const std::size_t length = utf8Length(second);
    if (length == 0) return {true, 2, std::nullopt};
    if (size < 1 + length) return unfinished(size);
    return {true, 1 + length, std::nullopt};
}

}  // namespace

// Decode from the front as long as a step completes.
void KeyDecoder::drain(bool final, std::deque<HostKey>& keys) {
    while (!pending_.empty()) {
        const Decoded step = decodeFront(pending_, known_, final);
        if (!step.complete) return;
        if (step.key) keys.push_back(*step.key);
        pending_.erase(0, std::max<std::size_t>(step.consumed, 1));
    }
}

void KeyDecoder::feed(std::string_view bytes, double nowSeconds, std::deque<HostKey>& keys) {
    if (const auto due = deadline(); due && nowSeconds >= *due) expire(keys);
    // A bracket soon after an ESC that was taken for Escape is the rest of
    // a sequence the network split at its first byte: read the sequence
    // whole, so its bytes are not typed as text (the Escape is gone already).
    if (pending_.empty() && escapeAloneAt_ && !bytes.empty() && bytes[0] == '[' &&
        nowSeconds - *escapeAloneAt_ <= wait_.sequenceSeconds) {
        pending_.push_back(static_cast<char>(kEsc));
    }
    escapeAloneAt_.reset();
    pending_.append(bytes);
    lastByteAt_ = nowSeconds;
    drain(false, keys);
}

std::optional<double> KeyDecoder::deadline() const {
    if (pending_.empty()) return std::nullopt;
    return lastByteAt_ + (pending_.size() == 1 && static_cast<unsigned char>(pending_[0]) == kEsc
                              ? wait_.aloneSeconds
                              : wait_.sequenceSeconds);
}

void KeyDecoder::expire(std::deque<HostKey>& keys) {
    const bool loneEscape = pending_.size() == 1 && static_cast<unsigned char>(pending_[0]) == kEsc;
    drain(true, keys);
    if (loneEscape) escapeAloneAt_ = lastByteAt_;
}

}  // namespace kazoot
