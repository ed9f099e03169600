/*
 * Translates between the JSON text of the room's server and the structs the client uses, then
 * draws two results from them: the seat to claim and the status line. Incoming text goes through
 * shallowEnough, Boost's JSON reader and the field readers below, which signal a bad number by
 * throwing; parseServerMessage turns that into an empty result. roomOf keeps seat numbers inside
 * the seat list, and seatToClaim and roomStatusLine work on the RoomView it fills. Outgoing
 * messages are joined together as plain strings.
 */
#include "hosts/remote/room_messages.h"

#include <algorithm>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <cctype>
#include <cmath>
#include <sstream>

#include "console/utf8.h"

namespace kazoot {

namespace {

using boost::property_tree::ptree;

constexpr int kDeepest = 8;  // the deepest a message of the room nests (room: object, seats, seat)

// Whether `text` nests objects and arrays no deeper than kDeepest: the
// reader is recursive, so a message of thousands of brackets would take the
// whole stack.
bool shallowEnough(std::string_view text) {
    // Counts open brackets outside strings, so brackets in a name do not add to the depth.
    // Matching pairs are not checked here; read_json refuses a text whose brackets do not pair up.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skipping the character after a backslash keeps an escaped quote from ending the
            // string early.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Eight levels pass; the ninth opening bracket fails.
            if (++depth > kDeepest) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// A field's text; a missing one is empty.
std::string textOf(const ptree& tree, const char* name) { return tree.get<std::string>(name, ""); }

// A whole number in [lowest, highest]; throws when it is something else.
int numberOf(const ptree& tree, const char* name, int lowest, int highest, int missing) {
    // A missing field gives `missing` without a range check, so a default such as -1 may lie
    // outside the range. A field that is not a whole number makes get_value throw.
    const auto field = tree.get_child_optional(name);
    if (!field) return missing;
    const int value = field->get_value<int>();
    if (value < lowest || value > highest) throw std::out_of_range(name);
    return value;
}

// The default also stands in for a value that does not read as a bool, so unlike numberOf this
// does not throw.
bool flagOf(const ptree& tree, const char* name) { return tree.get<bool>(name, false); }

// The text of a \u00XX string, read back as the bytes 0-255 it stands for
// (the reader gives code points above 127 as UTF-8); nothing when a code
// point is beyond 255.
std::optional<std::string> bytesOf(const std::string& utf8) {
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = utf8Length(static_cast<unsigned char>(utf8[i]));
        // Refuses a sequence cut off at the end of the text; refusing length 0 also keeps the loop
        // from standing still.
        if (length == 0 || i + length > utf8.size()) return std::nullopt;
        const auto point = utf8Decode(std::string_view(utf8).substr(i, length));
        if (!point || *point > 0xFF) return std::nullopt;
        bytes.push_back(static_cast<char>(*point));
        i += length;
    }
    return bytes;
}

RoomView roomOf(const ptree& tree) {
    RoomView view;
    constexpr int kMostSeats = 64;  // far more than the game's ten players
    if (const auto seats = tree.get_child_optional("seats")) {
        for (const auto& [key, seat] : *seats) {
            // Seats beyond the limit are dropped and the message still counts, but a turn,
            // controller or you pointing at a dropped seat makes numberOf throw.
            if (view.seats.size() >= kMostSeats) break;
            SeatView one;
            one.name = textOf(seat, "name");
            one.taken = flagOf(seat, "taken");
            one.connected = flagOf(seat, "connected");
            one.computer = flagOf(seat, "computer");
            one.standIn = flagOf(seat, "standIn");
            view.seats.push_back(std::move(one));
        }
    }
    // The highest seat number allowed below. With three seats it is 2; with none it is -1, so only
    // -1 passes and any real seat number discards the message.
    const int last = static_cast<int>(view.seats.size()) - 1;
    view.turn = numberOf(tree, "turn", -1, std::max(last, -1), -1);
    view.controller = numberOf(tree, "controller", -1, std::max(last, -1), -1);
    view.you = numberOf(tree, "you", -1, std::max(last, -1), -1);
    view.owner = flagOf(tree, "owner");
    view.devices = numberOf(tree, "devices", 0, 1'000'000, 0);
    view.watchers = numberOf(tree, "watchers", 0, 1'000'000, 0);
    view.standInSeconds = numberOf(tree, "standInSeconds", 0, 1'000'000, 0);
    return view;
}

// Letters compared without case, as a person types a name.
bool sameName(std::string_view a, std::string_view b) {
    // Sizes must be compared first, because this form of std::equal reads as many characters from
    // b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A name as the status line shows it: printable ASCII kept, anything else a '?'.
std::string plainName(std::string_view name) {
    std::string plain;
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char lead = static_cast<unsigned char>(name[i]);
        // Steps over a whole UTF-8 character, so a two-byte letter gives one '?' and not two. The
        // minimum of 1 keeps the loop moving on a byte that starts no character.
        const std::size_t length = std::max<std::size_t>(utf8Length(lead), 1);
        plain.push_back(lead >= 0x20 && lead < 0x7F ? static_cast<char>(lead) : '?');
        i += length;
    }
    return plain.empty() ? std::string("?") : plain;
}

}  // namespace

std::optional<ServerMessage> parseServerMessage(std::string_view text) {
    // Must come before read_json, whose recursion this check bounds.
    if (!shallowEnough(text)) return std::nullopt;
    try {
        ptree tree;
        std::istringstream stream{std::string(text)};
        boost::property_tree::read_json(stream, tree);
        ServerMessage message;
        const std::string kind = textOf(tree, "t");
        if (kind == "welcome") {
            message.kind = ServerMessage::Kind::welcome;
            message.room = textOf(tree, "room");
            message.watch = textOf(tree, "watch");
            message.token = textOf(tree, "token");
            message.role = textOf(tree, "role");
        } else if (kind == "room") {
            message.kind = ServerMessage::Kind::room;
            message.view = roomOf(tree);
        } else if (kind == "seated") {
            message.kind = ServerMessage::Kind::seated;
            message.seat = numberOf(tree, "seat", 0, 1000, -1);
            message.token = textOf(tree, "token");
        } else if (kind == "tone") {
            message.kind = ServerMessage::Kind::tone;
            // Without a default, get throws when the field is missing, so a tone needs both
            // numbers. The range test below is written as a negation so that NaN fails it too.
            message.frequencyHz = tree.get<double>("hz");
            message.seconds = tree.get<double>("s");
            // Only what a speaker can sound, for at most a minute a tone.
            if (!(message.frequencyHz >= 0.0 && message.frequencyHz <= 100'000.0) ||
                !(message.seconds >= 0.0 && message.seconds <= 60.0))
                return std::nullopt;
        } else if (kind == "silence") {
            message.kind = ServerMessage::Kind::silence;
        } else if (kind == "bell") {
            message.kind = ServerMessage::Kind::bell;
        } else if (kind == "print") {
            message.kind = ServerMessage::Kind::print;
            // One character above 255 discards the whole form; nothing is printed in part.
            const auto bytes = bytesOf(textOf(tree, "text"));
            if (!bytes) return std::nullopt;
            message.text = *bytes;
        } else if (kind == "refused") {
            message.kind = ServerMessage::Kind::refused;
            message.text = textOf(tree, "why");
        } else if (kind == "ended") {
            message.kind = ServerMessage::Kind::ended;
            message.status = numberOf(tree, "status", 0, 255, 0);
            message.text = textOf(tree, "message");
        } else if (kind == "moved") {
            message.kind = ServerMessage::Kind::moved;
            message.text = textOf(tree, "url");
        } else if (kind.empty()) {
            // A missing or empty "t" is an error, while an unknown kind falls through and is
            // returned with the default Kind::other.
            return std::nullopt;
        }
        return message;
    } catch (const std::exception&) {
        // Catches what the JSON reader, the field conversions and numberOf's range check throw, so
        // one bad field discards the whole message.
        return std::nullopt;
    }
}

std::string joinMessage(const std::string& room, const std::optional<std::string>& token) {
    // Codes and tokens are base32 (isRoomCode): nothing in them needs escaping.
    return R"({"t":"join","room":")" + room + '"' + (token ? R"(,"token":")" + *token + '"' : std::string()) + "}";
}

std::string watchMessage(const std::string& watch) { return R"({"t":"watch","watch":")" + watch + "\"}"; }

std::string claimMessage(int seat) { return R"({"t":"claim","seat":)" + std::to_string(seat) + "}"; }

// Both values go out as JSON numbers, with x being 1 for an extended key and 0 otherwise.
std::string keyMessage(HostKey key) {
    return R"({"t":"key","x":)" + std::string(key.extended ? "1" : "0") + R"(,"c":)" + std::to_string(key.code) + "}";
}

std::optional<int> seatToClaim(const RoomView& view, const SeatWish& wish) {
    if (wish.watch || view.you >= 0) return std::nullopt;
    // Only a wish without a name waits for the play field; a named seat can be claimed as soon as
    // it is listed.
    if (wish.name.empty() && view.turn < 0) return std::nullopt;
    std::optional<int> last;
    for (std::size_t i = 0; i < view.seats.size(); ++i) {
        const SeatView& seat = view.seats[i];
        if (seat.taken || seat.computer) continue;
        // The first free seat of that name wins. If none matches, `last` stays empty, so a named
        // wish does not fall back to another seat.
        if (!wish.name.empty() && sameName(seat.name, wish.name)) return static_cast<int>(i);
        // Overwritten by each later free seat: with Ann taken, Bob free and Cy a computer, the
        // result is 1, Bob's seat.
        if (wish.name.empty()) last = static_cast<int>(i);
    }
    return last;
}

std::string roomStatusLine(const RoomView& view, std::size_t columns) {
    std::string seats;
    for (std::size_t i = 0; i < view.seats.size(); ++i) {
        const SeatView& seat = view.seats[i];
        if (!seats.empty()) seats += ", ";
        seats += plainName(seat.name);
        if (static_cast<int>(i) == view.you)
            seats += " (you)";
        else if (seat.computer)
            seats += " (computer)";
        else if (seat.standIn)
            seats += " (away, computer plays)";
        else if (seat.taken && !seat.connected)
            seats += " (away)";
    }
    std::string turn;
    if (view.turn >= 0 && view.turn < static_cast<int>(view.seats.size())) {
        turn = view.turn == view.you ? "Your turn"
                                     : plainName(view.seats[static_cast<std::size_t>(view.turn)].name) + " to move";
    }
    // The turn first, so that a narrow line keeps it.
    std::string line = turn;
    if (!seats.empty()) line += (line.empty() ? "" : " - ") + seats;
    if (view.watchers > 0) line += " (" + std::to_string(view.watchers) + " watching)";
    // Bytes equal columns here because plainName leaves only ASCII. With 10 columns a longer line
    // keeps 7 characters and "..."; with fewer than 3 it becomes empty. The watcher count stands
    // last, so it is cut first.
    if (line.size() > columns) line = line.substr(0, columns >= 3 ? columns - 3 : 0) + (columns >= 3 ? "..." : "");
    return line;
}

}  // namespace kazoot
