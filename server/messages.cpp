/*
 * Reads the JSON text messages of devices and writes strings as JSON. decodeDeviceMessage checks
 * the length, has FlatJsonReader fill a map of plain values, finds the kind under "t" and then
 * checks the fields that kind needs with codeField and numberField. The first fault ends the work
 * and comes back as a few words instead of a message. In the other direction jsonText and
 * jsonBytes produce plain ASCII; they differ in what a byte outside the printable range stands
 * for.
 */
#include "server/messages.h"

#include <charconv>
#include <map>
#include <variant>

#include "console/cp437.h"
#include "console/utf8.h"

namespace kazoot::server {

namespace {

// One value of a flat JSON object: a string, a whole number, true/false or null.
using JsonValue = std::variant<std::monostate, bool, std::int64_t, std::string>;

// A reader of one flat JSON object; every method returns false on a fault.
class FlatJsonReader {
public:
    // Holds only a view, so the text must outlive the reader. A reader serves for one object, as
    // at_ only moves forward and is not put back after a fault.
    explicit FlatJsonReader(std::string_view text) : text_(text) {}

    // On false the map may already hold the fields read before the fault, so the caller must not
    // use it. A comma must be followed by another name, so {"a":1,} is refused.
    bool readObject(std::map<std::string, JsonValue>& fields) {
        skipSpace();
        if (!take('{')) return false;
        skipSpace();
        if (take('}')) return atEnd();
        for (;;) {
            std::string name;
            JsonValue value;
            skipSpace();
            if (!readString(name)) return false;
            skipSpace();
            if (!take(':')) return false;
            skipSpace();
            if (!readValue(value)) return false;
            // emplace leaves an existing entry alone and reports false, so a repeated name refuses
            // the whole object rather than letting one of the two values win.
            if (!fields.emplace(std::move(name), std::move(value)).second) return false;  // a name twice
            skipSpace();
            if (take('}')) return atEnd();
            if (!take(',')) return false;
        }
    }

private:
    bool atEnd() {
        skipSpace();
        // Only white space may follow the closing brace; a second object or stray text is a fault.
        return at_ == text_.size();
    }
    void skipSpace() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }
    bool take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool takeWord(std::string_view word) {
        // at_ never passes the end of the text, so substr cannot throw; near the end it gives a
        // shorter piece, which does not match.
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    bool readValue(JsonValue& value) {
        if (at_ >= text_.size()) return false;
        const char c = text_[at_];
        if (c == '"') {
            std::string s;
            if (!readString(s)) return false;
            value = std::move(s);
            return true;
        }
        // The comma operator stores the value and then returns true. A longer word such as "truex"
        // passes here but fails in readObject, which needs a ',' or '}' next.
        if (takeWord("true")) return value = true, true;
        if (takeWord("false")) return value = false, true;
        if (takeWord("null")) return value = std::monostate{}, true;
        if (c == '-' || (c >= '0' && c <= '9')) return readNumber(value);
        return false;  // objects and arrays have no place in these messages
    }

    // A whole number; a fraction or an exponent is accepted only when the value is whole.
    bool readNumber(JsonValue& value) {
        const std::size_t start = at_;
        if (text_[at_] == '-') ++at_;
        const std::size_t digits = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
        // Refuses a lone '-' and leading zeros: "0" and "-0" pass, "007" does not.
        if (at_ == digits || (text_[digits] == '0' && at_ - digits > 1)) return false;
        std::int64_t whole = 0;
        // Starts at the sign, which from_chars reads itself. A number beyond 64 bits, such as
        // 9223372036854775808, comes back as an error and is refused.
        const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + at_, whole);
        if (error != std::errc{} || end != text_.data() + at_) return false;
        // Only zeros may follow the point: "12.00" gives 12, while "12." and "12.50" are refused.
        if (take('.')) {
            const std::size_t fraction = at_;
            while (at_ < text_.size() && text_[at_] == '0') ++at_;
            if (at_ == fraction) return false;
            if (at_ < text_.size() && text_[at_] >= '1' && text_[at_] <= '9') return false;  // not whole
        }
        // An exponent is refused even when the value would be whole, as in "1e2".
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) return false;
        value = whole;
        return true;
    }

    // Four hex digits of a \u escape.
    bool readHex4(std::uint32_t& code) {
        if (at_ + 4 > text_.size()) return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text_[at_++];
            // Each digit moves the earlier ones up by four bits, so "00e9" ends as 0xE9.
            code <<= 4;
            if (h >= '0' && h <= '9') {
                code |= static_cast<std::uint32_t>(h - '0');
            } else if (h >= 'a' && h <= 'f') {
                code |= static_cast<std::uint32_t>(h - 'a' + 10);
            } else if (h >= 'A' && h <= 'F') {
                code |= static_cast<std::uint32_t>(h - 'A' + 10);
            } else {
                return false;
            }
        }
        return true;
    }

    // A string, its escapes undone, as UTF-8.
    bool readString(std::string& out) {
        if (!take('"')) return false;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            // JSON allows control characters in a string only as escapes. The cast keeps bytes
            // from 128 up, the parts of UTF-8 characters, from looking negative and being refused
            // here.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return false;
            const char e = text_[at_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    std::uint32_t code = 0;
                    if (!readHex4(code)) return false;
                    if (code >= 0xD800 && code <= 0xDBFF) {  // a surrogate pair
                        std::uint32_t low = 0;
                        if (!takeWord("\\u") || !readHex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    } else if (code >= 0xDC00 && code <= 0xDFFF) {
                        // A low half with no high half before it is no character and has no valid
                        // UTF-8 form.
                        return false;
                    }
                    out += utf8Encode(static_cast<char32_t>(code));
                    break;
                }
                default: return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// What the kind names, if it is one of ours.
std::optional<DeviceKind> kindNamed(std::string_view name) {
    static const std::map<std::string_view, DeviceKind> kKinds{
        {"open", DeviceKind::open},   {"join", DeviceKind::join},       {"watch", DeviceKind::watch},
        {"claim", DeviceKind::claim}, {"release", DeviceKind::release}, {"key", DeviceKind::key},
        {"full", DeviceKind::full},
    };
    // The match is exact, upper and lower case included. A new kind needs an entry in this table
    // as well as a case in decodeDeviceMessage.
    const auto found = kKinds.find(name);
    if (found == kKinds.end()) return std::nullopt;
    return found->second;
}

constexpr std::size_t kMaxCodeField = 64;  // longer than any code or token; a longer one is no code of ours

DecodedMessage problem(std::string words) { return DecodedMessage{std::nullopt, std::move(words)}; }

// A string field of at most kMaxCodeField characters; absent is empty when `optional`.
bool codeField(const std::map<std::string, JsonValue>& fields, const char* name, bool optional, std::string& out) {
    const auto found = fields.find(name);
    // A null counts as absent. `out` is then left as it was, which is empty for the fields of a
    // fresh DeviceMessage.
    if (found == fields.end() || std::holds_alternative<std::monostate>(found->second)) return optional;
    const std::string* text = std::get_if<std::string>(&found->second);
    // The length is that of the decoded string in bytes, so an escape counts by what it stands
    // for.
    if (text == nullptr || text->size() > kMaxCodeField) return false;
    out = *text;
    return true;
}

// A whole-number field within [low, high].
bool numberField(const std::map<std::string, JsonValue>& fields, const char* name, std::int64_t low, std::int64_t high,
                 std::int64_t& out) {
    const auto found = fields.find(name);
    if (found == fields.end()) return false;
    // Unlike codeField, a null is refused here, as are true and a number in quotes.
    const std::int64_t* number = std::get_if<std::int64_t>(&found->second);
    if (number == nullptr || *number < low || *number > high) return false;
    out = *number;
    return true;
}

}  // namespace

DecodedMessage decodeDeviceMessage(std::string_view text) {
    // Checked before any parsing, so the reader's work is bounded; exactly 4096 bytes still pass.
    if (text.size() > kMaxDeviceMessageBytes) return problem("message too long");
    std::map<std::string, JsonValue> fields;
    // The reader is a temporary, but the map owns copies of the strings, so the fields stay valid
    // after it is gone.
    if (!FlatJsonReader(text).readObject(fields)) return problem("not a JSON object of plain values");
    const auto kindField = fields.find("t");
    const std::string* kindName = kindField == fields.end() ? nullptr : std::get_if<std::string>(&kindField->second);
    if (kindName == nullptr) return problem("no kind (\"t\") in the message");
    const std::optional<DeviceKind> kind = kindNamed(*kindName);
    if (!kind) return problem("unknown kind of message");
    DeviceMessage message;
    message.kind = *kind;
    // Fields that a kind does not use are ignored, whatever plain value they hold.
    switch (*kind) {
        case DeviceKind::open:
        case DeviceKind::release:
        case DeviceKind::full: break;
        case DeviceKind::join:
            // The room is required, while an absent or null token leaves message.token empty.
            if (!codeField(fields, "room", false, message.room) || !codeField(fields, "token", true, message.token)) {
                return problem("join needs a room and at most a token");
            }
            break;
        case DeviceKind::watch:
            if (!codeField(fields, "watch", false, message.watch)) return problem("watch needs a watch code");
            break;
        case DeviceKind::claim: {
            std::int64_t seat = 0;
            // This checks the number's range only; it does not look at the seats of any room.
            if (!numberField(fields, "seat", 0, 255, seat)) return problem("claim needs a seat number");
            message.seat = static_cast<int>(seat);
            break;
        }
        case DeviceKind::key: {
            std::int64_t extended = 0;
            std::int64_t code = 0;
            if (!numberField(fields, "x", 0, 1, extended) || !numberField(fields, "c", 0, 255, code)) {
                return problem("key needs x (0 or 1) and c (0-255)");
            }
            // The range check above makes the cast to one byte lossless.
            message.key = HostKey{extended == 1, static_cast<std::uint8_t>(code)};
            break;
        }
    }
    return DecodedMessage{std::move(message), {}};
}

namespace {

constexpr char kHex[] = "0123456789abcdef";

// A \u escape of a code below 0x10000.
void appendEscape(std::string& out, std::uint32_t code) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 15];
}

}  // namespace

std::string jsonText(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Quote and backslash lie in the printable range too, so they must be caught before the
        // next test copies them bare.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            // Control bytes and 127 come here as well as 128 to 255, so they too are written as
            // the glyph's code.
            appendEscape(out, static_cast<std::uint32_t>(cp437ToUnicode(byte)));
        }
    }
    out += '"';
    return out;
}

std::string jsonBytes(std::string_view bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            appendEscape(out, byte);
        }
    }
    out += '"';
    return out;
}

}  // namespace kazoot::server
