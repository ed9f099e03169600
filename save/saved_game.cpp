/*
 * Turns a game in progress into lines of text and back. Writing puts the fields in a fixed order
 * and adds a checksum over them; reading checks the first line, the size, the version and the
 * checksum before it takes the other fields. Fields are read strictly in the order they are
 * written, so encodeBody and decodeBody must change together. A check that fails while fields are
 * read throws Broken, which decodeSavedGame turns into a problem with an empty game.
 */
#include "save/saved_game.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

#include "save/crc32.h"
#include "save/limits.h"

namespace kazoot {

namespace {

constexpr std::string_view kMagic = "kazoot saved game";
constexpr std::string_view kCheckKey = "check ";
// This comes to 50,000,000, so a value that passes the check fits the 32-bit field it is cast to.
constexpr std::int64_t kMostPoints = kMostSavedCount;  // far past any game; a record of it still reads back
constexpr std::string_view kHexDigits = "0123456789abcdef";

// Numbers joined by single blanks.
template <typename Numbers>
std::string joined(const Numbers& numbers) {
    // The blank goes before each number but the first: a leading or trailing one would be read
    // back as an extra, empty value.
    std::string text;
    for (const auto n : numbers) {
        if (!text.empty()) text += ' ';
        text += std::to_string(n);
    }
    return text;
}

// Bytes as lower-case hexadecimal, "-" for none.
std::string hexOf(std::string_view bytes) {
    // The dash keeps the value from being empty, which bytesOfHex refuses.
    if (bytes.empty()) return "-";
    std::string text;
    for (char ch : bytes) {
        // Where char is signed, a byte above 0x7F would be negative and the shift would index
        // outside the digits. As unsigned, 0xE9 gives "e9".
        const auto byte = static_cast<std::uint8_t>(ch);
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0xF];
    }
    return text;
}

// The value of one hexadecimal digit, or -1.
int hexValue(char ch) {
    // Only the lower-case digits hexOf writes count; "A" to "F" give -1.
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// Bytes from hexadecimal (an even count of digits; "-" for none).
std::optional<std::string> bytesOfHex(std::string_view hex) {
    if (hex == "-") return std::string();
    if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    // The even size tested above keeps hex[k + 1] in range on the last pass.
    for (std::size_t k = 0; k < hex.size(); k += 2) {
        const int high = hexValue(hex[k]);
        const int low = hexValue(hex[k + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high << 4 | low);
    }
    return bytes;
}

// A failure to read, with the words that say why.
struct Broken {
    // Thrown by Reader::fail and caught in decodeSavedGame, so it does not reach that function's
    // callers.
    std::string why;
};

// Reads the lines of a saved game in order, each a key and its values.
class Reader {
public:
    // Only a view is kept, and the values handed out point into the same bytes, so those must
    // outlive the reader and its values.
    explicit Reader(std::string_view text) : rest_(text) {}

    // The next line, which must start with `key` and a blank; its values.
    std::vector<std::string_view> line(std::string_view key) {
        ++number_;
        const std::size_t end = rest_.find('\n');
        // A line counts only with its line end; text cut off before it is reported as missing.
        if (end == std::string_view::npos) fail("line " + std::to_string(number_) + " is missing");
        std::string_view text = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        // The size test comes first so that text[key.size()] exists. The blank after the key keeps
        // "player" from matching a "players" line.
        if (text.size() <= key.size() || text.substr(0, key.size()) != key || text[key.size()] != ' ') {
            fail("line " + std::to_string(number_) + " is not \"" + std::string(key) + "\"");
        }
        text.remove_prefix(key.size() + 1);
        std::vector<std::string_view> values;
        // Splits at every single blank, so two in a row give an empty value between them, which
        // within() refuses as no number. The last value has no blank after it and takes the rest.
        for (;;) {
            const std::size_t blank = text.find(' ');
            values.push_back(text.substr(0, blank));
            if (blank == std::string_view::npos) break;
            text.remove_prefix(blank + 1);
        }
        return values;
    }

    // The next line's only value as a whole number within [low, high].
    std::int64_t number(std::string_view key, std::int64_t low, std::int64_t high) {
        const std::vector<std::string_view> values = line(key);
        if (values.size() != 1) fail(std::string(key) + " takes one number");
        return within(values[0], key, low, high);
    }

    // The next line's `count` values as whole numbers within [low, high].
    std::vector<std::int64_t> numbers(std::string_view key, std::size_t count, std::int64_t low, std::int64_t high) {
        const std::vector<std::string_view> values = line(key);
        if (values.size() != count) fail(std::string(key) + " takes " + std::to_string(count) + " numbers");
        std::vector<std::int64_t> result;
        for (std::string_view value : values) result.push_back(within(value, key, low, high));
        return result;
    }

    // A decimal number within [low, high], no sign but a leading minus.
    std::int64_t within(std::string_view text, std::string_view key, std::int64_t low, std::int64_t high) {
        std::int64_t value = 0;
        // from_chars skips no white space and reports overflow as an error instead of wrapping.
        // Comparing `end` with the end of the text refuses a number with something after it, such
        // as "12x".
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
            fail(std::string(key) + " holds no number");
        }
        if (value < low || value > high) fail(std::string(key) + " " + std::to_string(value) + " is out of range");
        return value;
    }

    bool atEnd() const { return rest_.empty(); }

    // Static, so that decodeBody can also use it for relations between fields. It does not return,
    // so code after a failed check may rely on the check having passed.
    [[noreturn]] static void fail(std::string why) { throw Broken{std::move(why)}; }

private:
    std::string_view rest_;
    int number_ = 0;
};

// The text of a saved game up to its checksum line.
std::string encodeBody(const SavedGame& game) {
    const GameState& s = game.state;
    const DiceTable& t = s.table;
    std::string text;
    const auto add = [&text](std::string_view key, const std::string& value) {
        text += key;
        text += ' ';
        text += value;
        text += '\n';
    };
    // The magic line has no value, so it is written without `add`; decodeSavedGame steps over it
    // before a Reader starts.
    text += kMagic;
    text += '\n';
    add("version", std::to_string(kSavedGameVersion));
    add("target", std::to_string(s.targetScore));
    add("players", std::to_string(s.playerCount()));
    add("seat", std::to_string(s.currentPlayer));
    add("option", std::to_string(s.selectedOption));
    add("house-rules", s.houseRules ? "1" : "0");
    add("rolled", game.rolledThisTurn ? "1" : "0");
    add("random", std::to_string(game.randomState));
    add("running", std::to_string(t.runningTotal));
    add("dice", joined(t.diceValues));
    add("counts", joined(t.faceCounts));
    add("selected", std::to_string(t.selectedDie));
    add("to-roll", std::to_string(t.diceToRoll));
    add("set-aside", std::to_string(t.diceSetAside));
    std::vector<int> slots;
    // Flattened face by face, four slots each: slot 2 of face 3 becomes value 3 * 4 + 2 = 14, the
    // index decodeBody uses.
    for (const auto& face : t.tripleSlots) slots.insert(slots.end(), face.begin(), face.end());
    add("slots", joined(slots));
    add("picked", joined(t.pickedThisRoll));
    add("walks", std::to_string(t.onesWalk) + " " + std::to_string(t.fivesWalk));
    for (int p = 0; p < s.playerCount(); ++p) {
        // A tally with fewer seats than the game has players gives zeros here, so there is still
        // one line for each player.
        const SeatTally seat = p < static_cast<int>(game.tally.seats.size()) ? game.tally.seats[p] : SeatTally{};
        add("player", std::to_string(s.playerTotals[p]) + " " + std::to_string(seat.turns) + " " +
                          std::to_string(seat.rolls) + " " + std::to_string(seat.kazoots) + " " +
                          std::to_string(seat.bestTurn) + " " + std::to_string(static_cast<int>(s.seatPlayer(p))) +
                          " " + hexOf(s.playerNames[p]));
    }
    std::string screen;
    screen.reserve(kCellCount * 4);
    for (Cell cell : game.screen) {
        // Highest digit first: a cell of 0x1F41 is shifted by 12, 8, 4 and 0 and becomes "1f41".
        for (int shift = 12; shift >= 0; shift -= 4) screen += kHexDigits[(cell >> shift) & 0xF];
    }
    add("screen", screen);
    return text;
}

// Copy numbers into an array of the game's 16-bit fields.
template <std::size_t N>
void fill(std::array<std::int16_t, N>& into, const std::vector<std::int64_t>& numbers) {
    // Neither the count nor the range is checked here. The callers pass what Reader::numbers
    // returned for the array's own size, with limits that fit 16 bits.
    for (std::size_t k = 0; k < N; ++k) into[k] = static_cast<std::int16_t>(numbers[k]);
}

// Every field after the version, with its range and the rules' relations.
SavedGame decodeBody(Reader& in) {
    // Filled as a local, so a throw halfway leaves nothing half read in the caller's result.
    SavedGame game;
    GameState& s = game.state;
    DiceTable& t = s.table;
    s.targetScore = static_cast<std::int32_t>(in.number("target", 1000, 10000));
    if (s.targetScore % 1000 != 0) Reader::fail("the target is no whole thousand");
    const auto players = static_cast<int>(in.number("players", 1, kMaxPlayers));
    // The range depends on the player count read just before: with 3 players the seat is 0 to 2.
    s.currentPlayer = static_cast<std::int16_t>(in.number("seat", 0, players - 1));
    s.selectedOption = static_cast<std::int16_t>(in.number("option", 1, 3));
    s.houseRules = in.number("house-rules", 0, 1) == 1;
    game.rolledThisTurn = in.number("rolled", 0, 1) == 1;
    game.randomState = static_cast<std::uint32_t>(in.number("random", 0, 0xFFFFFF));
    t.runningTotal = static_cast<std::int32_t>(in.number("running", 0, kMostPoints));
    fill(t.diceValues, in.numbers("dice", t.diceValues.size(), 0, 6));
    fill(t.faceCounts, in.numbers("counts", t.faceCounts.size(), 0, kDice));
    t.selectedDie = static_cast<std::int16_t>(in.number("selected", 1, kDice));
    t.diceToRoll = static_cast<std::int16_t>(in.number("to-roll", 1, kDice));
    t.diceSetAside = static_cast<std::int16_t>(in.number("set-aside", 0, kDice - 1));
    const std::vector<std::int64_t> slots = in.numbers("slots", 7 * 4, 0, 6);
    for (std::size_t face = 0; face < 7; ++face) {
        for (std::size_t slot = 0; slot < 4; ++slot) {
            const std::int64_t value = slots[face * 4 + slot];
            // Slot 0 must be 0, and the other three hold either 0 or their own face. For face 4,
            // "0 4 4 0" passes while "4 0 0 0" and "0 5 0 0" fail; face 0 can hold nothing but
            // zeros.
            if (value != 0 && (slot == 0 || value != static_cast<std::int64_t>(face))) {
                Reader::fail("a triple slot holds another face");
            }
            t.tripleSlots[face][slot] = static_cast<std::int16_t>(value);
        }
    }
    fill(t.pickedThisRoll, in.numbers("picked", t.pickedThisRoll.size(), 0, kDice));
    const std::vector<std::int64_t> walks = in.numbers("walks", 2, 0, kDice);
    t.onesWalk = static_cast<std::int16_t>(walks[0]);
    t.fivesWalk = static_cast<std::int16_t>(walks[1]);

    // The ranges above let entry 0 hold other numbers, so it needs its own test.
    if (t.diceValues[0] != 0 || t.faceCounts[0] != 0 || t.pickedThisRoll[0] != 0) {
        Reader::fail("an unused entry is set");
    }
    int dice = 0;
    // Each count alone may reach kDice, so only the sum shows an impossible roll: three twos and
    // three fives make 6 and are refused. A sum below five is accepted.
    for (const std::int16_t count : t.faceCounts) dice += count;
    if (dice > kDice) Reader::fail("the roll counts more than five dice");
    // With 3 dice to roll, exactly 2 must be aside.
    if (t.diceToRoll + t.diceSetAside != kDice) Reader::fail("the dice to roll and those aside are not five");

    for (int p = 0; p < players; ++p) {
        const std::vector<std::string_view> values = in.line("player");
        if (values.size() != 7) Reader::fail("a player line takes seven values");
        // Totals, tally seats, seat players and names each gain one entry a pass, so the same
        // index means the same seat in all four.
        s.playerTotals.push_back(static_cast<std::int32_t>(in.within(values[0], "total", 0, kMostPoints)));
        SeatTally seat;
        seat.turns = static_cast<std::int32_t>(in.within(values[1], "turns", 0, kMostPoints));
        seat.rolls = static_cast<std::int32_t>(in.within(values[2], "rolls", 0, kMostPoints));
        seat.kazoots = static_cast<std::int32_t>(in.within(values[3], "kazoots", 0, kMostPoints));
        seat.bestTurn = static_cast<std::int32_t>(in.within(values[4], "best turn", 0, kMostPoints));
        if (!seatCountsAgree(seat.turns, seat.kazoots)) Reader::fail("a player has more KAZOOTs than turns");
        // Who plays the seat: 0 a person, 1 the easy computer player, 2 the hard one.
        const auto player = static_cast<SeatPlayer>(in.within(values[5], "seat player", 0, 2));
        s.seatPlayers.push_back(player);
        // Not stored in the file but derived from the seat's player, so the two cannot disagree
        // after reading.
        seat.computer = player != SeatPlayer::person;
        game.tally.seats.push_back(seat);
        const std::optional<std::string> name = bytesOfHex(values[6]);
        // The limit applies to the decoded bytes, so a name may take up to twenty hexadecimal
        // digits. An empty name, written as "-", is accepted.
        if (!name || name->size() > kMostNameGlyphs) Reader::fail("a player's name is broken");
        for (char ch : *name) {
            if (!nameCodeAllowed(static_cast<unsigned char>(ch))) Reader::fail("a player's name holds a control code");
        }
        s.playerNames.push_back(*name);
    }

    const std::vector<std::string_view> screen = in.line("screen");
    // Testing the exact length first keeps every index in the loop below within the text.
    if (screen.size() != 1 || screen[0].size() != kCellCount * 4) Reader::fail("the screen is not 2000 cells");
    for (int k = 0; k < kCellCount; ++k) {
        unsigned cell = 0;
        for (int digit = 0; digit < 4; ++digit) {
            const int value = hexValue(screen[0][static_cast<std::size_t>(k * 4 + digit)]);
            if (value < 0) Reader::fail("the screen holds a stray character");
            // Each digit moves the earlier ones up by four bits: "1f41" goes through 0x1, 0x1F and
            // 0x1F4 to 0x1F41.
            cell = cell << 4 | static_cast<unsigned>(value);
        }
        game.screen[k] = static_cast<Cell>(cell);
    }
    // An extra line before the checksum is refused here even when the checksum matches.
    if (!in.atEnd()) Reader::fail("more follows the screen");
    return game;
}

}  // namespace

// The body, then its checksum.
std::string encodeSavedGame(const SavedGame& game) {
    std::string text = encodeBody(game);
    char check[16];
    // The checksum covers the body with its last line end, but not the check line's key. The
    // reader must sum exactly the same bytes.
    std::snprintf(check, sizeof check, "%08x", crc32(text));
    text += kCheckKey;
    text += check;
    text += '\n';
    return text;
}

// Ours at all, the version, the checksum, then every field.
SavedGameRead decodeSavedGame(std::string_view bytes) {
    SavedGameRead read;
    // Empties the game as well, so a result that names a problem carries no fields from the file.
    const auto problem = [&read](SavedGameProblem kind, std::string detail) {
        read.problem = kind;
        read.detail = std::move(detail);
        read.game = SavedGame{};
        return read;
    };
    // The size test guards the index of the line end. This comes before the size limit, so a huge
    // file without the magic line is foreign, not damaged.
    if (bytes.size() < kMagic.size() + 1 || bytes.substr(0, kMagic.size()) != kMagic || bytes[kMagic.size()] != '\n') {
        return problem(SavedGameProblem::foreign, "not a Kazoot saved game");
    }
    if (bytes.size() > kSavedGameMaxBytes) return problem(SavedGameProblem::damaged, "far too large");
    Reader in(bytes.substr(kMagic.size() + 1));
    try {
        // Read before the checksum, so a later version is reported as such even if the rest of its
        // format differs. A version of 2 is later; 0 or one above 1,000,000 counts as damaged.
        const std::int64_t version = in.number("version", 1, 1'000'000);
        if (version > kSavedGameVersion) {
            return problem(SavedGameProblem::laterVersion,
                           "written by a later version (" + std::to_string(version) + ")");
        }
    } catch (const Broken& broken) {
        return problem(SavedGameProblem::damaged, broken.why);
    }

    // The checksum line is the last; it covers everything before it.
    const std::size_t checkAt = bytes.rfind(std::string("\n") + std::string(kCheckKey));
    if (checkAt == std::string_view::npos) return problem(SavedGameProblem::damaged, "its checksum is missing");
    // The + 1 keeps the line end before the check line in the body, as encodeSavedGame summed it.
    const std::string_view body = bytes.substr(0, checkAt + 1);
    const std::string_view checkLine = bytes.substr(checkAt + 1 + kCheckKey.size());
    char expected[16];
    std::snprintf(expected, sizeof expected, "%08x\n", crc32(body));
    // Compares everything to the end of the bytes, line end included, so a missing line end or
    // anything added after it also fails.
    if (checkLine != expected) return problem(SavedGameProblem::damaged, "its checksum does not match");

    try {
        // A fresh reader limited to the checked body, so the check line is not among its lines. It
        // starts again at the version line, which must be passed over before decodeBody.
        Reader fields(body.substr(kMagic.size() + 1));
        fields.line("version");
        read.game = decodeBody(fields);
    } catch (const Broken& broken) {
        return problem(SavedGameProblem::damaged, broken.why);
    }
    return read;
}

}  // namespace kazoot
