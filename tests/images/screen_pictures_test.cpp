/*
 * Holds the committed screen pictures to their text sources and to what the game later writes over
 * them. Sources are read from the image folder and compiled into cell grids. The grids are
 * compared with the .dat bytes, sent through the source writer and back, or inspected cell by cell
 * at fixed screen positions. Rows and columns count from 1 here, while a grid is one flat array
 * counted from 0.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "tools/picture_source.h"

namespace kazoot::picture {
namespace {

const std::filesystem::path kImages = KAZOOT_IMAGE_SOURCE_DIR;

const char* const kPictures[] = {"begin", "bible", "menu", "input2", "howhigh", "main", "winner"};

// The whole content of a file, or "" when it cannot be read.
std::string readFile(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are on disk, which the exact comparison with a compiled
    // image depends on. A file that fails to open yields no characters, so the caller sees an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The picture compiled from its source in images/.
CellGrid compiled(const std::string& name) { return parseSource(readFile(kImages / (name + ".pic"))); }

// The cells of one row, columns first to last, as UTF-8.
std::string rowText(const CellGrid& grid, int row, int first, int last) {
    // Row 1, column 1 is cell 0, hence the two subtractions. The low byte of a cell is its CP437
    // character; the attribute above it is masked off before conversion.
    std::string text;
    for (int column = first; column <= last; ++column) {
        text += cp437ToUtf8(static_cast<std::uint8_t>(grid[(row - 1) * kColumns + column - 1] & 0xFF));
    }
    return text;
}

TEST(ScreenPictures, CommittedImagesAreTheirSourcesCompiled) {
    for (const std::string name : kPictures) {
        const std::string committed = readFile(kImages / (name + ".dat"));
        // An empty read stops the whole test here, so the pictures after this one are not compared
        // in that run.
        ASSERT_FALSE(committed.empty()) << name << ".dat is missing";
        CellGrid grid;
        try {
            grid = compiled(name);
        } catch (const PictureError& error) {
            // A source that does not compile is reported with its own error, and the loop goes on,
            // so one bad picture does not hide trouble in the next.
            ADD_FAILURE() << name << ".pic: " << error.what();
            continue;
        }
        const auto bytes = toImageFile(grid);
        // The string is built from the byte range rather than from a pointer, so zero bytes inside
        // the image are compared too.
        EXPECT_EQ(committed, std::string(bytes.begin(), bytes.end()))
            << name << ".dat differs from " << name << ".pic: build the target kazoot_update_images";
    }
}

TEST(ScreenPictures, SourcesComeBackFromTheirImages) {
    for (const std::string name : kPictures) {
        const std::string bytes = readFile(kImages / (name + ".dat"));
        const CellGrid fromImage = fromImageFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        // The trip starts from the image: anything the source writer dropped or the parser read
        // differently would show as a changed cell.
        EXPECT_EQ(parseSource(writeSource(fromImage)), fromImage) << name;
    }
}

// A rectangle that the game prints or writes over, and the background it
// writes there. The picture must carry that background, and blanks, so that
// neither a patch of another colour nor a stray character shows through.
struct Field {
    const char* picture;
    const char* what;
    // Inclusive on all four sides: the count prompt at 10, 29, 10, 52 is one row of 24 columns.
    int top, left, bottom, right;
    int background;
};

const Field kFields[] = {
    {"input2", "count prompt and its field", 10, 29, 10, 52, 1},
    {"input2", "count error messages", 13, 29, 14, 52, 1},
    {"input2", "name rows of players 1 to 10", 14, 27, 23, 52, 1},
    {"howhigh", "left pointer", 11, 38, 20, 38, 1},
    {"howhigh", "right pointer", 11, 46, 20, 46, 1},
    {"main", "winner message", 2, 33, 2, 49, 1},
    {"main", "turn line with a ten-letter name", 5, 33, 5, 57, 7},
    {"main", "roll row", 10, 35, 10, 49, 4},
    {"main", "die marker row", 12, 35, 12, 49, 4},
    {"main", "set-aside row", 16, 35, 16, 49, 4},
    {"main", "running total", 21, 40, 21, 46, 7},
    {"main", "option arrows, their shadows and their erasing", 11, 59, 16, 64, 1},
    {"main", "turn pointer, hidden on row 10 at the first turn", 10, 3, 20, 3, 1},
    {"main", "player list: names, arrows and totals", 11, 5, 20, 24, 1},
    {"main", "quit prompt", 22, 55, 22, 76, 1},
    {"winner", "letter drop", 1, 57, 6, 59, 0},
    {"winner", "launcher row", 7, 20, 7, 61, 0},
    {"winner", "winner's total", 9, 45, 9, 51, 7},
    {"winner", "press-a-key line", 11, 32, 11, 49, 0},
    {"winner", "ranking names and totals", 16, 33, 24, 50, 7},
};

TEST(ScreenPictures, FieldsCarryTheBackgroundTheGameWrites) {
    for (const Field& field : kFields) {
        const CellGrid grid = compiled(field.picture);
        for (int row = field.top; row <= field.bottom; ++row) {
            for (int column = field.left; column <= field.right; ++column) {
                const Cell cell = grid[(row - 1) * kColumns + column - 1];
                // The background is bits 12 to 14; the mask leaves out bit 15, the blink bit. A
                // cell of 0x1F20 gives background 1 here and character 32, a blank, below.
                EXPECT_EQ((cell >> 12) & 0x7, field.background)
                    << field.picture << ", " << field.what << ": background at row " << row << ", column " << column;
                EXPECT_EQ(cell & 0xFF, 32)
                    << field.picture << ", " << field.what << ": not blank at row " << row << ", column " << column;
            }
        }
    }
}

TEST(ScreenPictures, TargetRowsShowTheirScoreBetweenThePointers) {
    const CellGrid grid = compiled("howhigh");
    for (int choice = 1; choice <= 10; ++choice) {
        // Choice 1 is on row 11 and choice 10 on row 20. Columns 39 to 45 lie just inside the two
        // pointer columns, 38 and 46, of the field table.
        const std::string label = rowText(grid, 10 + choice, 39, 45);
        EXPECT_NE(label.find(std::to_string(choice * 1000)), std::string::npos)
            << "row " << 10 + choice << " reads \"" << label << "\"";
    }
}

TEST(ScreenPictures, MenuNamesItsThreeKeys) {
    const CellGrid grid = compiled("menu");
    std::string screen;
    // The newline after each row keeps a label from matching across the end of one row and the
    // start of the next, and lays the screen out legibly in a failure message.
    for (int row = 1; row <= kRows; ++row) screen += rowText(grid, row, 1, kColumns) + "\n";
    for (const char* label : {" 1 ", " 2 ", " 3 ", "Play", "Quit", "mail-in form"}) {
        EXPECT_NE(screen.find(label), std::string::npos) << "menu lacks \"" << label << "\"\n" << screen;
    }
}

}  // namespace
}  // namespace kazoot::picture
