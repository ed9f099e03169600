#include "tools/picture_source.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <sstream>

#include "console/cp437.h"
#include "console/utf8.h"

namespace kazoot::picture {

namespace {

constexpr std::uint8_t kKindByte = 0xFD;          // what a saved screen image carries first
constexpr std::uint16_t kColourSegment = 0xB800;  // the colour text screen
constexpr int kHeaderBytes = 7;                   // kind, segment, offset, length
constexpr int kScreenBytes = kCellCount * 2;      // 4000: character and attribute per cell
// The attribute 0x07 is the high byte and the blank 0x20 the low one. It fills the cells an image
// file's data does not reach.
constexpr Cell kBlankCell = 0x0720;               // a blank in light grey on black
constexpr char32_t kLayerEdge = U'|';             // marks both ends of a layer row

// The sixteen colours of the PC palette, by number.
constexpr std::array<std::string_view, 16> kColourNames = {
    "black",     "blue",          "green",       "cyan",        // 0-3
    "red",       "magenta",       "brown",       "light grey",  // 4-7
    "dark grey", "light blue",    "light green", "light cyan",  // 8-11
    "light red", "light magenta", "yellow",      "white",       // 12-15
};

// The keys a written source hands out to its colours, in order of first use:
// letters, digits and signs first, then accented letters, enough for all 256
// attributes.
constexpr std::u32string_view kPlainKeys =
    U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    U"!$%&*+-./:;<>?@[]^_`{}~\"'(),\\";
constexpr char32_t kFirstAccentedKey = U'\u00C0';  // the Latin-1 letters, then Latin Extended-A

// The key for the n-th colour of a written source.
char32_t keyFor(std::size_t n) {
    // The plain list holds no blank, |, # or =, which usableKey refuses, so a written legend can
    // be read back. A sign added to the list has to pass that test and must not be there already.
    if (n < kPlainKeys.size()) return kPlainKeys[n];
    char32_t key = kFirstAccentedKey;
    // k counts the keys while key walks the code points, so a skipped sign moves key on without
    // using up a number. With 91 plain keys, n = 91 gives U+00C0 and n = 114 gives U+00D8, because
    // U+00D7 is stepped over.
    for (std::size_t k = kPlainKeys.size();; ++key) {
        if (key == U'\u00D7' || key == U'\u00F7') continue;  // the multiplication and division signs
        if (k++ == n) return key;
    }
}

// A key may be any single character but a blank, an edge mark, a comment
// mark or the equals sign of the legend.
bool usableKey(char32_t key) { return key > U' ' && key != kLayerEdge && key != U'#' && key != U'='; }

// "U+2550" for a code point, for messages.
std::string describe(char32_t point) {
    std::ostringstream out;
    // The number is not padded with zeros: U+00E9 comes out as "U+E9".
    out << "U+" << std::hex << std::uppercase << static_cast<std::uint32_t>(point);
    return out.str();
}

// The text with blanks and a carriage return trimmed from both ends.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    // This is a view into the caller's text, not a copy, so it must not outlive that text. A text
    // of blanks alone gives an empty view.
    return text;
}

// Split a text into words at blanks.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
        // Trailing blanks leave end equal to i, and the test keeps them from adding an empty word.
        if (end > i) out.push_back(text.substr(i, end - i));
        i = end;
    }
    return out;
}

// A whole number from lo to hi, or nullopt.
std::optional<int> number(std::string_view word, int lo, int hi) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word has to be used up, so "7x" is refused, as are an empty word and a number too
    // large for an int. A minus sign does parse, and the range check then decides.
    if (error != std::errc() || end != word.data() + word.size() || value < lo || value > hi) return std::nullopt;
    return value;
}

// The section that the current line belongs to. It is none until the first section name, and a
// content line met before that is an error.
enum class Section { none, legend, characters, colours, codes };

// Reads a source line by line into the grid.
class SourceReader {
public:
    CellGrid read(std::string_view text) {
        std::size_t start = 0;
        int lineNumber = 0;
        bool sawMagic = false;
        // After a final newline start equals the size, and one more, empty line is read, which
        // readLine skips. A last line without a newline is read like the others.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++lineNumber;
            start = end + 1;
            if (!sawMagic) {
                // Nothing may come before this line, not even a comment or an empty line; only
                // blanks around it are forgiven.
                if (trim(line) != kSourceMagic) {
                    throw PictureError(lineNumber,
                                       "a picture source begins with the line \"" + std::string(kSourceMagic) + "\"");
                }
                sawMagic = true;
                continue;
            }
            readLine(line, lineNumber);
            if (end == text.size()) break;
        }
        if (!sawMagic) throw PictureError(0, "the source is empty");
        // layerRow already refuses a 26th row, so this catches a layer that is too short or was
        // never given (0 rows).
        if (characterRows_ != kRows) {
            throw PictureError(0, "the characters layer has " + std::to_string(characterRows_) + " rows, not 25");
        }
        if (colourRows_ != kRows) {
            throw PictureError(0, "the colours layer has " + std::to_string(colourRows_) + " rows, not 25");
        }
        // Raw codes win over the glyphs of the characters layer.
        for (const auto& [k, code] : rawCodes_) codes_[k] = code;
        // Both layers are complete here, so every cell has received a code and an attribute. Code
        // 0x41 with attribute 0x1E makes the cell 0x1E41.
        CellGrid grid{};
        for (int k = 0; k < kCellCount; ++k) {
            grid[k] = static_cast<Cell>(codes_[k] | (attributes_[k] << 8));
        }
        return grid;
    }

private:
    void readLine(std::string_view line, int lineNumber) {
        const std::string_view bare = trim(line);
        // Empty lines and comments may stand even between the rows of a layer. A layer row starts
        // with |, so it is never taken for a comment or a section name, whatever its cells hold.
        if (bare.empty() || bare.front() == '#') return;
        if (bare == "legend" || bare == "characters" || bare == "colours" || bare == "codes") {
            enter(bare, lineNumber);
            return;
        }
        switch (section_) {
            case Section::none:
                throw PictureError(lineNumber, "expected a section: legend, characters, colours or codes");
            case Section::legend: readLegend(bare, lineNumber); break;
            case Section::characters: readCharacterRow(line, lineNumber); break;
            case Section::colours: readColourRow(line, lineNumber); break;
            case Section::codes: readCode(bare, lineNumber); break;
        }
    }

    // Start a section; each comes once, the legend before the colours.
    void enter(std::string_view name, int lineNumber) {
        const Section next = name == "legend"       ? Section::legend
                             : name == "characters" ? Section::characters
                             : name == "colours"    ? Section::colours
                                                    : Section::codes;
        // A section cannot be reopened, so the rows of a layer have to follow one another under a
        // single heading.
        if (std::find(seen_.begin(), seen_.end(), next) != seen_.end()) {
            throw PictureError(lineNumber, "the section " + std::string(name) + " comes twice");
        }
        // readColourRow translates keys as it meets them, so the legend has to be known by then.
        // The characters and codes sections may come at any place.
        if (next == Section::colours && std::find(seen_.begin(), seen_.end(), Section::legend) == seen_.end()) {
            throw PictureError(lineNumber, "the legend must come before the colours layer");
        }
        seen_.push_back(next);
        section_ = next;
    }

    // "K = F on B" or "K = F on B blink", with an optional comment after '#'.
    void readLegend(std::string_view line, int lineNumber) {
        // The comment is cut off before the line is split, so an equals sign or further words in
        // it do no harm. No key can be #, so the first one found always starts the comment.
        const std::size_t hash = line.find('#', 1);
        if (hash != std::string_view::npos) line = trim(line.substr(0, hash));
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            throw PictureError(lineNumber, "a legend line reads KEY = FOREGROUND on BACKGROUND [blink]");
        }
        // The key is counted in code points, not bytes: an accented letter takes two bytes in
        // UTF-8 but is one key.
        const auto key = utf8DecodeAll(trim(line.substr(0, equals)));
        if (!key || key->size() != 1 || !usableKey(key->front())) {
            throw PictureError(lineNumber, "a legend key is one character other than a blank, |, # or =");
        }
        const auto parts = words(line.substr(equals + 1));
        const bool blink = parts.size() == 4 && parts[3] == "blink";
        if (parts.size() < 3 || parts.size() > 4 || parts[1] != "on" || (parts.size() == 4 && !blink)) {
            throw PictureError(lineNumber, "a legend line reads KEY = FOREGROUND on BACKGROUND [blink]");
        }
        const auto foreground = number(parts[0], 0, 15);
        // The background has only three bits, since the top bit of the attribute is the blink bit.
        const auto background = number(parts[2], 0, 7);
        if (!foreground) throw PictureError(lineNumber, "a foreground is a colour from 0 to 15");
        if (!background) throw PictureError(lineNumber, "a background is a colour from 0 to 7 (add blink to blink)");
        if (legend_.count(key->front()) != 0) {
            throw PictureError(lineNumber, "the key " + utf8Encode(key->front()) + " is given twice");
        }
        // Blink is bit 7, the background bits 4 to 6, the foreground bits 0 to 3. "14 on 1 blink"
        // gives 0x80 | 0x10 | 0x0E = 0x9E. Two keys may stand for the same attribute.
        legend_[key->front()] = static_cast<std::uint8_t>((blink ? 0x80 : 0) | (*background << 4) | *foreground);
    }

    // The 80 cells of one layer row, between its two edge marks.
    std::u32string layerRow(std::string_view line, int lineNumber, int rowsSoFar, const char* layer) {
        // This comes before anything is stored: the callers use the row count as an index, and a
        // further row would land past the end of their arrays.
        if (rowsSoFar == kRows) {
            throw PictureError(lineNumber, std::string("the ") + layer + " layer already has 25 rows");
        }
        // Trimming removes only what is outside the edge marks; blanks between them are cells and
        // count towards the 80.
        const auto decoded = utf8DecodeAll(trim(line));
        if (!decoded) throw PictureError(lineNumber, "the line is not valid UTF-8");
        const std::u32string& row = *decoded;
        // Only the two ends are checked, so a | inside the row is an ordinary cell of the
        // characters layer. In the colours layer it fails later, as no legend key can be |.
        if (row.size() < 2 || row.front() != kLayerEdge || row.back() != kLayerEdge) {
            throw PictureError(lineNumber, std::string("a row of the ") + layer + " layer stands between two | marks");
        }
        if (row.size() != kColumns + 2) {
            throw PictureError(lineNumber, "row " + std::to_string(rowsSoFar + 1) + " of the " + layer + " layer has " +
                                               std::to_string(row.size() - 2) + " cells, not 80");
        }
        return row.substr(1, kColumns);
    }

    void readCharacterRow(std::string_view line, int lineNumber) {
        const std::u32string row = layerRow(line, lineNumber, characterRows_, "characters");
        for (int column = 0; column < kColumns; ++column) {
            const auto code = unicodeToCp437(row[column]);
            if (!code) {
                throw PictureError(lineNumber, "column " + std::to_string(column + 1) + " holds " +
                                                   describe(row[column]) + ", which the PC character set lacks");
            }
            codes_[characterRows_ * kColumns + column] = *code;
        }
        // The count moves on only after the whole row is stored, so during the loop it is the
        // zero-based index of the row being filled.
        ++characterRows_;
    }

    void readColourRow(std::string_view line, int lineNumber) {
        const std::u32string row = layerRow(line, lineNumber, colourRows_, "colours");
        for (int column = 0; column < kColumns; ++column) {
            const auto found = legend_.find(row[column]);
            if (found == legend_.end()) {
                throw PictureError(lineNumber, "column " + std::to_string(column + 1) + " uses the key " +
                                                   utf8Encode(row[column]) + ", which the legend lacks");
            }
            attributes_[colourRows_ * kColumns + column] = found->second;
        }
        ++colourRows_;
    }

    // "ROW COLUMN CODE": a cell whose code has no glyph of its own.
    void readCode(std::string_view line, int lineNumber) {
        const auto parts = words(line);
        std::optional<int> row, column, code;
        if (parts.size() == 3) {
            // Rows and columns count from 1 in the source. With any other number of words the
            // three values stay empty and the check below refuses the line.
            row = number(parts[0], 1, kRows);
            column = number(parts[1], 1, kColumns);
            code = number(parts[2], 0, 255);
        }
        if (!row || !column || !code) {
            throw PictureError(lineNumber, "a code line reads ROW (1-25) COLUMN (1-80) CODE (0-255)");
        }
        // "2 5 0" becomes cell 1 * 80 + 4 = 84 with code 0. The code is kept aside rather than
        // stored at once, so it wins even if the characters layer comes later; of two lines for
        // one cell the later one wins.
        rawCodes_.push_back({(*row - 1) * kColumns + (*column - 1), static_cast<std::uint8_t>(*code)});
    }

    Section section_ = Section::none;
    // The sections met so far, used to refuse repeats and to check that the legend came before the
    // colours.
    std::vector<Section> seen_;
    // From key to finished attribute byte.
    std::map<char32_t, std::uint8_t> legend_;
    std::array<std::uint8_t, kCellCount> codes_{};
    std::array<std::uint8_t, kCellCount> attributes_{};
    std::vector<std::pair<int, std::uint8_t>> rawCodes_;
    // Rows read so far in each layer, which is also the index of the next row to fill.
    int characterRows_ = 0;
    int colourRows_ = 0;
};

}  // namespace

// Whether the bytes begin with the source's first line.
bool looksLikeSource(std::string_view bytes) { return bytes.substr(0, kSourceMagic.size()) == kSourceMagic; }

// Read a picture source into a grid.
CellGrid parseSource(std::string_view text) {
    // A fresh reader for each text: read does not clear the sections, legend and row counts that
    // it gathers.
    SourceReader reader;
    return reader.read(text);
}

// Write the grid as an editable source.
std::string writeSource(const CellGrid& cells, std::string_view title) {
    std::map<std::uint8_t, char32_t> keys;
    // The map is sorted by attribute, so this list keeps the order of first use for the legend.
    std::vector<std::uint8_t> order;
    for (const Cell cell : cells) {
        const auto attribute = static_cast<std::uint8_t>(cell >> 8);
        if (keys.count(attribute) == 0) {
            // The right side is evaluated before keys[attribute] adds its entry, so the first
            // attribute gets keyFor(0), which is 'a', and the numbers have no gaps.
            keys[attribute] = keyFor(keys.size());
            order.push_back(attribute);
        }
    }

    std::string out = std::string(kSourceMagic) + "\n";
    if (!title.empty()) out += "# " + std::string(title) + "\n";
    out += "#\n";
    out += "# legend: KEY = FOREGROUND (0-15) on BACKGROUND (0-7), blink to blink; the\n";
    out += "# colours layer names each cell's colours by its key. Rows stand between | marks.\n";
    out += "legend\n";
    for (const std::uint8_t attribute : order) {
        const int foreground = attribute & 0x0F;
        const int background = (attribute >> 4) & 0x07;
        const bool blink = (attribute & 0x80) != 0;
        std::string line = utf8Encode(keys[attribute]) + " = " + std::to_string(foreground) + " on " +
                           std::to_string(background) + (blink ? " blink" : "");
        // Pads short lines to line up the comments. The max keeps a longer line from being cut,
        // and the length is in bytes, so a two-byte key shifts its comment by one column.
        line.resize(std::max<std::size_t>(line.size(), 24), ' ');
        out += line + "# " + std::string(kColourNames[foreground]) + " on " + std::string(kColourNames[background]) +
               (blink ? ", blinking" : "") + "\n";
    }

    std::vector<std::pair<int, std::uint8_t>> rawCodes;
    out += "characters\n";
    for (int row = 0; row < kRows; ++row) {
        out += "|";
        for (int column = 0; column < kColumns; ++column) {
            const int k = row * kColumns + column;
            const auto code = static_cast<std::uint8_t>(cells[k] & 0xFF);
            // Codes 0 and 255 show as blanks; they are written out below.
            if (code == 0 || code == 255) {
                // A blank in the characters layer would read back as code 32, so the true code is
                // noted for the codes section.
                rawCodes.push_back({k, code});
                out += " ";
            } else {
                out += cp437ToUtf8(code);
            }
        }
        out += "|\n";
    }
    out += "colours\n";
    for (int row = 0; row < kRows; ++row) {
        out += "|";
        for (int column = 0; column < kColumns; ++column) {
            // The first pass gave every attribute in the grid a key, so this lookup never adds an
            // entry.
            out += utf8Encode(keys[static_cast<std::uint8_t>(cells[row * kColumns + column] >> 8)]);
        }
        out += "|\n";
    }
    if (!rawCodes.empty()) {
        out += "codes\n";
        out += "# ROW COLUMN CODE: cells whose code shows as a blank like code 32\n";
        for (const auto& [k, code] : rawCodes) {
            // The reverse of readCode: cell 84 is written as row 84 / 80 + 1 = 2 and column 84 %
            // 80 + 1 = 5.
            out += std::to_string(k / kColumns + 1) + " " + std::to_string(k % kColumns + 1) + " " +
                   std::to_string(code) + "\n";
        }
    }
    return out;
}

// The bytes of a full-screen image file.
std::vector<std::uint8_t> toImageFile(const CellGrid& cells) {
    // Two-byte numbers go low byte first: the length 4000 is 0x0FA0 and is written as A0 0F. With
    // the data the file comes to 4007 bytes.
    std::vector<std::uint8_t> bytes = {
        kKindByte,
        static_cast<std::uint8_t>(kColourSegment & 0xFF),
        static_cast<std::uint8_t>(kColourSegment >> 8),
        0,
        0,  // offset 0: the first cell
        static_cast<std::uint8_t>(kScreenBytes & 0xFF),
        static_cast<std::uint8_t>(kScreenBytes >> 8),
    };
    bytes.reserve(kHeaderBytes + kScreenBytes);
    for (const Cell cell : cells) {
        bytes.push_back(static_cast<std::uint8_t>(cell & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(cell >> 8));
    }
    return bytes;
}

// Place an image file's data on a blank screen as the game's loader does.
CellGrid fromImageFile(const std::vector<std::uint8_t>& bytes, bool* partial) {
    if (bytes.size() < kHeaderBytes) throw PictureError(0, "the image file is shorter than its 7-byte header");
    const int offset = bytes[3] | (bytes[4] << 8);
    const int length = bytes[5] | (bytes[6] << 8);
    // Bytes after the announced length are permitted and ignored.
    if (bytes.size() < static_cast<std::size_t>(kHeaderBytes + length)) {
        throw PictureError(0, "the image file holds fewer data bytes than its header announces");
    }
    CellGrid grid;
    grid.fill(kBlankCell);
    for (int i = 0; i < length; ++i) {
        const int place = offset + i;
        // Data running past the last cell is dropped, not wrapped round to the top.
        if (place >= kScreenBytes) break;
        Cell& cell = grid[place / 2];
        const auto value = static_cast<Cell>(bytes[static_cast<std::size_t>(kHeaderBytes + i)]);
        // Even places hold characters and odd ones attributes, and each byte replaces only its own
        // half of the cell. Data of odd length therefore leaves the last cell with its new
        // character and the blank's attribute.
        cell = place % 2 == 0 ? static_cast<Cell>((cell & 0xFF00) | value)
                              : static_cast<Cell>((cell & 0x00FF) | (value << 8));
    }
    // Offset 160 with length 160 fills only the second row and counts as partial. The caller may
    // pass null if it has no use for the answer.
    if (partial) *partial = offset != 0 || length < kScreenBytes;
    return grid;
}

// The characters as UTF-8 lines, optionally coloured with ANSI escapes.
std::string printPicture(const CellGrid& cells, bool colour) {
    // PC colour numbers to ANSI colour numbers (PC blue is 1, ANSI blue is 4).
    constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
    std::string out;
    for (int row = 0; row < kRows; ++row) {
        // No attribute is -1, so with colour on each row starts with an escape of its own, needed
        // because the previous row ended with a reset.
        int lastAttribute = -1;
        for (int column = 0; column < kColumns; ++column) {
            const Cell cell = cells[row * kColumns + column];
            const int attribute = cell >> 8;
            if (colour && attribute != lastAttribute) {
                const int foreground = attribute & 0x0F;
                const int background = (attribute >> 4) & 0x07;
                // The leading 0 clears the blinking of the cell before. Attribute 0x1E has
                // foreground 14, so 90 + 3 = 93, and background 1, so 40 + 4 = 44, giving
                // "0;93;44m".
                out += "\x1b[0;" + std::to_string((foreground >= 8 ? 90 : 30) + kAnsi[foreground & 7]) + ";" +
                       std::to_string(40 + kAnsi[background]) + ((attribute & 0x80) != 0 ? ";5m" : "m");
                lastAttribute = attribute;
            }
            out += cp437ToUtf8(static_cast<std::uint8_t>(cell & 0xFF));
        }
        // The reset comes before the newline so that the last background does not run on past the
        // row.
        out += colour ? "\x1b[0m\n" : "\n";
    }
    return out;
}

}  // namespace kazoot::picture
