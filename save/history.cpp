/*
 * Turns finished games into one-line JSON records and reads them back into two text tables.
 * encodeRecord writes a line; scanHistory cuts a stream of bytes into lines and has decodeRecord
 * sort them into good, damaged or laterVersion. The Json reader and decodePlayer give up by
 * throwing Unreadable, which decodeRecord catches, so a bad line is counted and the scan goes on.
 * historyTables makes one scan feed both the list of last games and a StatsCollector, then formats
 * the results with historyTable and statsTable. One GameRecord serves every line of a scan, so a
 * callback must copy what it wants to keep.
 */
#include "save/history.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <deque>

#include "console/utf8.h"
#include "save/limits.h"

namespace kazoot {

namespace {

// Counts up to this limit are cast to std::int32_t after reading, so it must stay within that
// type's range.
constexpr std::int64_t kMostPoints = kMostRecordedCount;
// Bounds the recursion of skipValue: the outermost value is depth 0, depth 16 still reads and
// depth 17 throws, so a line of nothing but brackets cannot run the stack down.
constexpr int kMostDepth = 16;  // nesting of values passed over
constexpr std::size_t kMostDateBytes = 40;

// A JSON string's quoted form.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        // Where char is signed, the bytes of a UTF-8 sequence are negative and would pass for
        // control characters in the test below; as unsigned they are copied unchanged.
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// The failure of a line to read as a record.
struct Unreadable {};

// A reader of one JSON text, just enough for a record: objects, arrays,
// strings, whole numbers, true, false and null, other numbers passed over.
class Json {
public:
    // The text is viewed, not copied, and plain strings and keys are views into it, so it must
    // outlive the reader and those views.
    explicit Json(std::string_view text) : text_(text) {}

    // A line feed is not a blank here because lines are cut at it beforehand; a carriage return
    // is, so lines ending in CR LF read as well.
    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r')) ++at_;
    }
    // The next character after blanks, without taking it ('\0' at the end).
    char peek() {
        skipBlanks();
        return at_ < text_.size() ? text_[at_] : '\0';
    }
    void expect(char ch) {
        if (peek() != ch) throw Unreadable{};
        ++at_;
    }
    // Take `ch` if it comes next.
    bool take(char ch) {
        if (peek() != ch) return false;
        ++at_;
        return true;
    }
    // peek also gives '\0' for a zero byte inside the text, so the position decides whether the
    // end is really reached.
    bool atEnd() { return peek() == '\0' && at_ >= text_.size(); }

    std::string string() {
        std::string out;
        stringInto(out);
        return out;
    }

    // A string into `out`, reusing its room.
    void stringInto(std::string& out) {
        if (const std::optional<std::string_view> plain = plainString()) {
            out.assign(*plain);
            return;
        }
        escapedInto(out);
    }

    // A string as it stands in the text, when it holds no escape (most do);
    // nullopt, having taken nothing, when it does.
    std::optional<std::string_view> plainString() {
        expect('"');
        for (std::size_t k = at_; k < text_.size(); ++k) {
            const char ch = text_[k];
            if (ch == '"') {
                const std::string_view plain = text_.substr(at_, k - at_);
                at_ = k + 1;
                return plain;
            }
            // A raw control character stops the search too, and so does a text that ends without a
            // closing quote; escapedInto then reads the string again from its start and throws at
            // that spot.
            if (ch == '\\' || static_cast<unsigned char>(ch) < 0x20) break;
        }
        // The reader stands just behind the quote here, as at_ has not moved during the search, so
        // one step back lets escapedInto expect the quote again.
        --at_;  // give the opening quote back
        return std::nullopt;
    }

    // A string with escapes into `out`.
    void escapedInto(std::string& out) {
        expect('"');
        out.clear();
        for (;;) {
            if (at_ >= text_.size()) throw Unreadable{};
            const char ch = text_[at_++];
            if (ch == '"') return;
            if (static_cast<unsigned char>(ch) < 0x20) throw Unreadable{};
            if (ch != '\\') {
                out += ch;
                continue;
            }
            if (at_ >= text_.size()) throw Unreadable{};
            switch (text_[at_++]) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': out += utf8Encode(codePoint()); break;
                default: throw Unreadable{};
            }
        }
    }

    // Reads a whole number from low to high, both included. A number too large for 64 bits fails
    // in from_chars, and one outside the limits throws just the same.
    std::int64_t integer(std::int64_t low, std::int64_t high) {
        skipBlanks();
        std::int64_t value = 0;
        const char* begin = text_.data() + at_;
        const auto [end, error] = std::from_chars(begin, text_.data() + text_.size(), value);
        if (error != std::errc() || end == begin) throw Unreadable{};
        at_ += static_cast<std::size_t>(end - begin);
        // from_chars stops at the first character that is no digit, so 5.0 or 5e2 would otherwise
        // be taken as 5.
        if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E')) throw Unreadable{};
        if (value < low || value > high) throw Unreadable{};
        return value;
    }

    bool boolean() {
        if (word("true")) return true;
        if (word("false")) return false;
        throw Unreadable{};
    }

    // Pass over any one value.
    void skipValue(int depth = 0) {
        // Strings, keys and nesting are still checked while they are passed over, so an unknown
        // field with a broken value makes the whole line unreadable.
        if (depth > kMostDepth) throw Unreadable{};
        const char ch = peek();
        if (ch == '"') {
            string();
        } else if (ch == '{') {
            ++at_;
            if (take('}')) return;
            do {
                string();
                expect(':');
                skipValue(depth + 1);
            } while (take(','));
            expect('}');
        } else if (ch == '[') {
            ++at_;
            if (take(']')) return;
            do skipValue(depth + 1);
            while (take(','));
            expect(']');
        } else if (ch == '-' || (ch >= '0' && ch <= '9')) {
            const std::size_t start = at_;
            while (at_ < text_.size() &&
                   std::string_view("+-.eE0123456789").find(text_[at_]) != std::string_view::npos) {
                ++at_;
            }
            if (at_ == start) throw Unreadable{};
        } else if (!word("true") && !word("false") && !word("null")) {
            throw Unreadable{};
        }
    }

    // The members of an object, each handed to `member` with its key.
    template <typename Member>
    void object(Member member) {
        expect('{');
        if (take('}')) return;
        do {
            // The key is a view into the text or, if it had escapes, into key_. An object nested
            // in the value may overwrite key_, so `member` has to finish comparing the key before
            // it reads the value.
            std::optional<std::string_view> key = plainString();
            if (!key) {
                escapedInto(key_);
                key = key_;
            }
            expect(':');
            member(*key);
        } while (take(','));
        expect('}');
    }

private:
    // Matches only the start of what follows: in "truex" the word is taken, and the x fails at the
    // caller's next expect. Nothing but blanks is consumed when the word does not match.
    bool word(std::string_view w) {
        skipBlanks();
        if (text_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }

    // Takes exactly four hex digits, upper or lower case, each shifting the value by four bits:
    // 00e9 gives 0xE9.
    unsigned hex4() {
        if (at_ + 4 > text_.size()) throw Unreadable{};
        unsigned value = 0;
        for (int k = 0; k < 4; ++k) {
            const char ch = text_[at_++];
            value <<= 4;
            if (ch >= '0' && ch <= '9')
                value |= static_cast<unsigned>(ch - '0');
            else if (ch >= 'a' && ch <= 'f')
                value |= static_cast<unsigned>(ch - 'a' + 10);
            else if (ch >= 'A' && ch <= 'F')
                value |= static_cast<unsigned>(ch - 'A' + 10);
            else
                throw Unreadable{};
        }
        return value;
    }

    // A \u escape's code point, a surrogate pair taken whole.
    char32_t codePoint() {
        const unsigned first = hex4();
        if (first >= 0xDC00 && first <= 0xDFFF) throw Unreadable{};
        if (first < 0xD800 || first > 0xDBFF) return first;
        if (at_ + 2 > text_.size() || text_[at_] != '\\' || text_[at_ + 1] != 'u') throw Unreadable{};
        at_ += 2;
        const unsigned second = hex4();
        if (second < 0xDC00 || second > 0xDFFF) throw Unreadable{};
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::string key_;  // the member key being read, its room reused
};

// One seat of a record into `player`, its room reused.
void decodePlayer(Json& json, PlayerRecord& player) {
    // The entry may still hold a seat of an earlier line, so the fields a line may leave out go
    // back to their defaults; name and total need no reset because they are required below.
    player.bestTurn = player.turns = player.kazoots = 0;
    player.computer = false;
    bool named = false, totalled = false;
    json.object([&](std::string_view key) {
        if (key == "name") {
            // A name as player entry takes it, so that printing it only shows it.
            json.stringInto(player.name);
            if (!nameCodesOf(player.name)) throw Unreadable{};
            named = true;
        } else if (key == "total") {
            player.total = static_cast<std::int32_t>(json.integer(0, kMostPoints));
            totalled = true;
        } else if (key == "best") {
            player.bestTurn = static_cast<std::int32_t>(json.integer(0, kMostPoints));
        } else if (key == "turns") {
            player.turns = static_cast<std::int32_t>(json.integer(0, kMostPoints));
        } else if (key == "kazoots") {
            player.kazoots = static_cast<std::int32_t>(json.integer(0, kMostPoints));
        } else if (key == "computer") {
            player.computer = json.boolean();
        } else {
            json.skipValue();
        }
    });
    // Checked after the whole object is read, since the members may come in any order and the two
    // counts can only be compared once both are known.
    if (!named || !totalled || !seatCountsAgree(player.turns, player.kazoots)) throw Unreadable{};
}

// The display width of UTF-8 text: one column a code point, as every glyph
// of the game's character set takes.
std::size_t widthOf(std::string_view text) {
    // Counts the bytes that do not continue a UTF-8 sequence (those not of the form 10xxxxxx), so
    // a two-byte letter adds one column.
    std::size_t width = 0;
    for (char ch : text) width += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    return width;
}

// Text padded with blanks to `width` columns, on the right or (numbers) the left.
std::string padded(std::string_view text, std::size_t width, bool right = false) {
    // Text wider than the column is kept whole and pushes the rest of its row to the right.
    const std::size_t w = widthOf(text);
    const std::string blanks(w < width ? width - w : 0, ' ');
    return right ? blanks + std::string(text) : std::string(text) + blanks;
}

// A share as a percentage with one decimal.
std::string percent(std::int64_t part, std::int64_t whole) {
    // Nothing to divide by, as for a player with no turns, shows as a dash. Otherwise 1 of 3 gives
    // 33.3%.
    if (whole <= 0) return "-";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}

}  // namespace

// The fields in a fixed order, the players in seat order.
std::string encodeRecord(const GameRecord& record) {
    // The version is written first so that decodeRecord knows it before a later field can fail.
    // Keys must match those that decodeRecord and decodePlayer compare with.
    std::string line = "{\"v\":" + std::to_string(kHistoryVersion) + ",\"ended\":" + quoted(record.ended) +
                       ",\"target\":" + std::to_string(record.target) + ",\"turns\":" + std::to_string(record.turns) +
                       ",\"rolls\":" + std::to_string(record.rolls) + ",\"kazoots\":" + std::to_string(record.kazoots) +
                       ",\"winner\":" + std::to_string(record.winner) + ",\"players\":[";
    for (std::size_t p = 0; p < record.players.size(); ++p) {
        const PlayerRecord& player = record.players[p];
        if (p > 0) line += ',';
        line += "{\"name\":" + quoted(player.name) + ",\"total\":" + std::to_string(player.total) +
                ",\"best\":" + std::to_string(player.bestTurn) + ",\"turns\":" + std::to_string(player.turns) +
                ",\"kazoots\":" + std::to_string(player.kazoots) +
                ",\"computer\":" + (player.computer ? "true" : "false") + "}";
    }
    return line + "]}";
}

// The version first wherever it stands, then every known field checked.
RecordRead decodeRecord(std::string_view line, GameRecord& record) {
    // scanHistory hands over lines lying whole within a block without measuring them, so the
    // length limit has to be kept here too.
    if (line.size() > kHistoryMaxLineBytes) return RecordRead::damaged;
    GameRecord& read = record;  // filled in place, its room reused
    // These three may be missing from a line and would keep the last record's values. The date,
    // target and winner are not reset because a line without them is refused below. Unless the
    // result is good, the record may be half filled and must not be used.
    read.turns = read.rolls = read.kazoots = 0;
    std::size_t seats = 0;
    std::int64_t version = 0;
    bool hasEnded = false, hasTarget = false, hasWinner = false, hasPlayers = false;
    try {
        Json json(line);
        json.object([&](std::string_view key) {
            if (key == "v") {
                version = json.integer(1, 1'000'000);
            } else if (key == "ended") {
                json.stringInto(read.ended);
                // The date is kept as text and its form is not checked; it only has to be short
                // and pass printableUtf8 before historyTable prints it.
                if (read.ended.size() > kMostDateBytes || !printableUtf8(read.ended)) throw Unreadable{};
                hasEnded = true;
            } else if (key == "target") {
                read.target = static_cast<std::int32_t>(json.integer(0, kMostPoints));
                hasTarget = true;
            } else if (key == "turns") {
                read.turns = static_cast<std::int32_t>(json.integer(0, kMostPoints));
            } else if (key == "rolls") {
                read.rolls = static_cast<std::int32_t>(json.integer(0, kMostPoints));
            } else if (key == "kazoots") {
                read.kazoots = static_cast<std::int32_t>(json.integer(0, kMostPoints));
            } else if (key == "winner") {
                read.winner = static_cast<int>(json.integer(1, 10));
                hasWinner = true;
            } else if (key == "players") {
                json.expect('[');
                if (!json.take(']')) {
                    do {
                        // Tested before the list grows, so a line can never make it longer than
                        // ten seats.
                        if (seats >= 10) throw Unreadable{};
                        // Entries left from earlier lines are overwritten first, and a new one is
                        // added only when this game has more seats than the list holds.
                        if (seats == read.players.size()) read.players.emplace_back();
                        decodePlayer(json, read.players[seats++]);
                    } while (json.take(','));
                    json.expect(']');
                }
                hasPlayers = true;
            } else {
                // An unknown field is passed over, so a line with additional fields still reads.
                json.skipValue();
            }
        });
        // Anything but blanks after the closing brace makes the line unreadable.
        if (!json.atEnd()) throw Unreadable{};
        // Drops seats left from an earlier game with more players: after a game of four, a game of
        // two would otherwise keep two strangers.
        read.players.resize(seats);
    } catch (const Unreadable&) {
        // A later version may have changed what a field holds.
        return version > kHistoryVersion ? RecordRead::laterVersion : RecordRead::damaged;
    }
    if (version > kHistoryVersion) return RecordRead::laterVersion;
    if (version != kHistoryVersion || !hasEnded || !hasTarget || !hasWinner || !hasPlayers) return RecordRead::damaged;
    // The winner can be checked only now, as it may stand before the players in the line.
    // historyTable uses it as an index without testing it again.
    if (read.players.empty() || read.winner > static_cast<int>(read.players.size())) return RecordRead::damaged;
    return RecordRead::good;
}

// Lines cut from the bytes as they come; an overlong line is passed over.
HistoryScan scanHistory(const std::function<std::size_t(char*, std::size_t)>& read,
                        const std::function<void(const GameRecord&)>& onRecord) {
    HistoryScan scan;
    std::string line;
    bool overlong = false;
    GameRecord record;
    const auto decodeLine = [&](std::string_view text) {
        // Blank lines, with or without a carriage return, count as neither good nor damaged.
        if (text.empty() || text == "\r") return;
        switch (decodeRecord(text, record)) {
            case RecordRead::good:
                ++scan.good;
                onRecord(record);
                break;
            case RecordRead::laterVersion: ++scan.laterVersion; break;
            case RecordRead::damaged: ++scan.damaged; break;
        }
    };
    // Finishes a line gathered in `line`, or counts an overlong one as a single damaged line, and
    // clears both for the next.
    const auto endLine = [&] {
        if (overlong) {
            ++scan.damaged;
        } else {
            decodeLine(line);
        }
        line.clear();
        overlong = false;
    };
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        // `read` fills the buffer with up to the given number of bytes and returns how many it
        // wrote; 0 ends the scan.
        const std::size_t got = read(buffer.data(), buffer.size());
        if (got == 0) break;
        std::string_view chunk(buffer.data(), got);
        while (!chunk.empty()) {
            const std::size_t end = chunk.find('\n');
            const std::string_view piece = chunk.substr(0, end);
            // Allowed only while nothing is carried over from the block before. With blocks
            // "ab\ncd" and "ef\n", ab is read in place, cd waits in `line`, and ef joins it to be
            // read as cdef.
            if (end != std::string_view::npos && line.empty() && !overlong) {
                // A whole line within the block: read it where it stands.
                decodeLine(piece);
                chunk.remove_prefix(end + 1);
                continue;
            }
            if (!overlong) {
                // Once a line is too long its bytes are dropped and the rest is skipped up to its
                // line end, so memory stays bounded however long the line is.
                if (line.size() + piece.size() > kHistoryMaxLineBytes) {
                    overlong = true;
                    line.clear();
                } else {
                    line += piece;
                }
            }
            // The block ended inside a line; what it held is already in `line` or dropped, and the
            // next block continues it.
            if (end == std::string_view::npos) break;
            endLine();
            chunk.remove_prefix(end + 1);
        }
    }
    if (overlong || !line.empty()) endLine();  // a last line without its line end
    return scan;
}

// Each seat into its name's entry; the winner's seat gets the win.
void StatsCollector::add(const GameRecord& record) {
    for (std::size_t seat = 0; seat < record.players.size(); ++seat) {
        const PlayerRecord& player = record.players[seat];
        // index_ gives a name's place in players_. The size before the push is the place a new
        // entry gets, and places, unlike pointers, stay right when the list grows.
        auto [at, added] = index_.try_emplace(player.name, players_.size());
        if (added) players_.push_back(PlayerStats{.name = player.name});
        PlayerStats& stats = players_[at->second];
        ++stats.games;
        // Seats count from 0 here, while a record's winner counts from 1.
        if (static_cast<int>(seat) + 1 == record.winner) ++stats.wins;
        stats.totalPoints += player.total;
        stats.bestTurn = std::max(stats.bestTurn, player.bestTurn);
        stats.turns += player.turns;
        stats.kazoots += player.kazoots;
    }
}

std::vector<PlayerStats> StatsCollector::players() const {
    // Sorts a copy, because moving entries within players_ would make the places in index_ wrong.
    std::vector<PlayerStats> sorted = players_;
    std::sort(sorted.begin(), sorted.end(), [](const PlayerStats& a, const PlayerStats& b) {
        if (a.wins != b.wins) return a.wins > b.wins;
        if (a.games != b.games) return a.games > b.games;
        // Each name has one entry, so comparing names settles every tie and the order comes out
        // the same each time.
        return a.name < b.name;
    });
    return sorted;
}

// Date, target, counts, winner, then every seat with its total.
std::string historyTable(const std::vector<GameRecord>& games) {
    std::string text = "Ended             Target  Turns  Rolls  KAZOOTs  Winner      Players and final totals\n";
    for (const GameRecord& game : games) {
        // The first 16 characters of a date and time written as YYYY-MM-DDTHH:MM:SS end with the
        // minutes; the T at index 10 then becomes a blank.
        std::string ended = game.ended.substr(0, 16);  // to the minute
        if (ended.size() > 10 && ended[10] == 'T') ended[10] = ' ';
        // Needs a winner from 1 to the number of players, which decodeRecord has checked for every
        // good record.
        const std::string& winner = game.players[static_cast<std::size_t>(game.winner - 1)].name;
        std::string seats;
        for (const PlayerRecord& player : game.players) {
            if (!seats.empty()) seats += ", ";
            seats += player.name + " " + std::to_string(player.total) + (player.computer ? " (computer)" : "");
        }
        text += padded(ended, 16) + "  " + padded(std::to_string(game.target), 6, true) + "  " +
                padded(std::to_string(game.turns), 5, true) + "  " + padded(std::to_string(game.rolls), 5, true) +
                "  " + padded(std::to_string(game.kazoots), 7, true) + "  " + padded(winner, 10) + "  " + seats + "\n";
    }
    return text;
}

// One line a name: games, wins, the win rate, the average final total, the
// best single turn and the share of turns lost to a KAZOOT.
std::string statsTable(const std::vector<PlayerStats>& players) {
    std::string text = "Player      Games   Wins  Win rate  Average total  Best turn  KAZOOT rate\n";
    for (const PlayerStats& p : players) {
        // Adding half the divisor rounds to the nearest point: 10001 points in 3 games give (10001
        // + 1) / 3 = 3334, where plain division would give 3333.
        const std::int64_t average = p.games > 0 ? (p.totalPoints + p.games / 2) / p.games : 0;
        text += padded(p.name, 10) + "  " + padded(std::to_string(p.games), 5, true) + "  " +
                padded(std::to_string(p.wins), 5, true) + "  " + padded(percent(p.wins, p.games), 8, true) + "  " +
                padded(std::to_string(average), 13, true) + "  " + padded(std::to_string(p.bestTurn), 9, true) + "  " +
                padded(percent(p.kazoots, p.turns), 11, true) + "\n";
    }
    return text;
}

// One scan for both: the last games kept as they come, every game counted.
HistoryTables historyTables(const std::function<std::size_t(char*, std::size_t)>& read) {
    std::vector<GameRecord> last;
    StatsCollector stats;
    scanHistory(read, [&](const GameRecord& record) {
        // Letting the list grow to twice the games shown and then dropping the older half moves
        // records only once in a while, not for every game. The newest kHistoryGamesShown games
        // are always still there.
        if (last.size() == 2 * kHistoryGamesShown) last.erase(last.begin(), last.begin() + kHistoryGamesShown);
        last.push_back(record);
        stats.add(record);
    });
    // Without one good record both tables stay empty, not even a heading line.
    if (last.empty()) return {};
    // Up to twice the wanted number may be left, so the oldest are cut and the rest stay in file
    // order, the latest game last.
    if (last.size() > kHistoryGamesShown) last.erase(last.begin(), last.end() - kHistoryGamesShown);
    return {historyTable(last), statsTable(stats.players())};
}

}  // namespace kazoot
