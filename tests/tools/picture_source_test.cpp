/*
 * Tests the text form of a picture against its grid of cells and its binary image. Grids are
 * written as source and parsed back, then small edits to a valid source show how each layer is
 * read and which faults are refused. Image files are checked separately for their header,
 * placement and length. When KAZOOT_IMAGE_TOOL is defined, the command line tool is also run
 * through the shell on real files, and its exit statuses are checked.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/cp437.h"
#include "tools/picture_source.h"

namespace kazoot::picture {
namespace {

// A grid that uses every character code and every attribute at least once.
CellGrid everyCodeAndAttribute() {
    CellGrid grid{};
    for (int k = 0; k < kCellCount; ++k) {
        const int code = k % 256;
        // The k / 256 term shifts the pairing on each run: code 0 gets attribute 0 at cell 0 and
        // attribute 1 at cell 256.
        const int attribute = (k / 256 + k * 37) % 256;  // 37 is odd, so each run of 256 cells has all 256
        grid[k] = static_cast<Cell>(code | (attribute << 8));
    }
    return grid;
}

// A small valid source: blanks in white on blue, one key.
std::string blankSource() {
    CellGrid grid;
    // Attribute 0x1F over code 0x20. With a single attribute in use the legend needs one key, a,
    // and the tests below rely on finding rows of 80 a's.
    grid.fill(0x1F20);
    return writeSource(grid);
}

// Replace the first occurrence of `from` in `text`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    // The check does not stop the test; a missing fragment is reported and the text comes back
    // unchanged.
    EXPECT_NE(at, std::string::npos) << "fixture lacks " << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(PictureSource, EveryCellSurvivesImageToSourceToImage) {
    const CellGrid grid = everyCodeAndAttribute();
    const std::string source = writeSource(grid, "test");
    const CellGrid back = parseSource(source);
    for (int k = 0; k < kCellCount; ++k) {
        ASSERT_EQ(back[k], grid[k]) << "cell " << k << " (row " << k / 80 + 1 << ", column " << k % 80 + 1 << ")";
    }
    // Comparing the images as well covers the header and byte order, not just the cells.
    EXPECT_EQ(toImageFile(back), toImageFile(grid));
}

TEST(PictureSource, CodesThatShowAsBlanksAreKeptApartFromTheBlank) {
    CellGrid grid;
    grid.fill(0x0720);
    // Codes 0 and 255 look the same as a space when drawn, so the characters layer alone would
    // lose them; the codes section has to carry them. The last cell is included to try row 25,
    // column 80.
    grid[0] = 0x0700;  // code 0
    grid[1] = 0x07FF;  // code 255
    grid[kCellCount - 1] = 0x0700;
    const std::string source = writeSource(grid);
    EXPECT_NE(source.find("\ncodes\n"), std::string::npos) << source;
    const CellGrid back = parseSource(source);
    EXPECT_EQ(back[0], 0x0700);
    EXPECT_EQ(back[1], 0x07FF);
    // A true blank beside them must stay code 32.
    EXPECT_EQ(back[2], 0x0720);
    EXPECT_EQ(back[kCellCount - 1], 0x0700);
}

TEST(PictureSource, LayersReadAsGlyphsAndKeys) {
    std::string source = blankSource();
    // Row 1 of the characters layer: a double frame corner, a shade and a
    // pointer; row 1 of the colours layer: a second key for the first cell.
    source = replaced(source, "|" + std::string(80, ' ') + "|", "|╔▒►" + std::string(77, ' ') + "|");
    source = replaced(source, "legend\n", "legend\nB = 14 on 4 blink\n");
    source = replaced(source, "|" + std::string(80, 'a') + "|", "|B" + std::string(79, 'a') + "|");
    const CellGrid grid = parseSource(source);
    // The attribute is 0x80 for blink, 0x40 for background 4 and 14 for the foreground, 0xCE in
    // all, so the cell is 0xCEC9.
    EXPECT_EQ(grid[0], Cell((0x80 | 0x40 | 14) << 8 | 201));  // blinking yellow on red, the corner
    // These cells kept key a, so their attribute is still 0x1F.
    EXPECT_EQ(grid[1], Cell(0x1F00 | 177));
    EXPECT_EQ(grid[2], Cell(0x1F00 | 16));
    EXPECT_EQ(grid[3], Cell(0x1F20));
}

// One way to break the good source: replace from with to, and expect an error whose text contains
// message. An empty to deletes the fragment.
struct BadSource {
    const char* what;
    std::string from;
    std::string to;
    std::string message;
};

TEST(PictureSource, FaultsAreNamedWithTheirLine) {
    const std::string blankRow = "|" + std::string(80, ' ') + "|";
    const std::string keyRow = "|" + std::string(80, 'a') + "|";
    // Each edit makes a single fault. Putting an extra key row after the colours heading, for
    // instance, gives that layer 26 rows, while deleting one leaves 24.
    const BadSource cases[] = {
        {"no first line", "kazoot-picture\n", "", "begins with the line"},
        {"a short row", blankRow, "|" + std::string(79, ' ') + "|", "has 79 cells, not 80"},
        {"a row without its end mark", blankRow, "|" + std::string(80, ' '), "between two | marks"},
        {"a glyph the PC lacks", blankRow, "|€" + std::string(79, ' ') + "|", "U+20AC"},
        {"a key the legend lacks", keyRow, "|z" + std::string(79, 'a') + "|", "key z"},
        {"a key given twice", "legend\n", "legend\na = 1 on 1\n", "given twice"},
        {"a background above 7", "legend\n", "legend\nq = 1 on 9\n", "background"},
        {"a foreground above 15", "legend\n", "legend\nq = 16 on 1\n", "foreground"},
        {"a legend line of another shape", "legend\n", "legend\nq = 1 1\n", "KEY = FOREGROUND"},
        {"a row too many", "colours\n", "colours\n" + keyRow + "\n", "already has 25 rows"},
        {"a row too few", keyRow + "\n", "", "colours layer has 24 rows"},
        {"a code off the screen", "colours\n", "codes\n26 1 0\ncolours\n", "ROW (1-25)"},
        {"a section twice", "colours\n", "legend\ncolours\n", "comes twice"},
    };
    const std::string good = blankSource();
    for (const auto& bad : cases) {
        const std::string source = replaced(good, bad.from, bad.to);
        try {
            parseSource(source);
            ADD_FAILURE() << bad.what << ": accepted";
        } catch (const PictureError& error) {
            // Only a fragment is compared, so the rest of the wording may change freely.
            EXPECT_NE(std::string(error.what()).find(bad.message), std::string::npos)
                << bad.what << ": " << error.what();
        }
    }
}

TEST(PictureSource, ImageFilesArePlacedLikeTheGameLoadsThem) {
    // Offset 160, length 160: exactly row 2, on a blank screen.
    std::vector<std::uint8_t> row2 = {0xFD, 0x00, 0xB8, 160, 0, 160, 0};
    for (int i = 0; i < 80; ++i) {
        // Character first, then attribute: 'x' is 0x78, so the pair reads back as the cell 0x4E78.
        row2.push_back('x');
        row2.push_back(0x4E);
    }
    bool partial = false;
    const CellGrid grid = fromImageFile(row2, &partial);
    EXPECT_TRUE(partial);
    // Cells 79 and 160 are the neighbours on either side of row 2; both must hold the blank, or
    // the offset or length was applied wrongly.
    EXPECT_EQ(grid[79], 0x0720);
    EXPECT_EQ(grid[80], 0x4E78);
    EXPECT_EQ(grid[159], 0x4E78);
    EXPECT_EQ(grid[160], 0x0720);

    const std::vector<std::uint8_t> full = toImageFile(everyCodeAndAttribute());
    // Seven header bytes and two for each of the 2000 cells.
    ASSERT_EQ(full.size(), 4007u);
    EXPECT_EQ(std::vector<std::uint8_t>(full.begin(), full.begin() + 7),
              (std::vector<std::uint8_t>{0xFD, 0x00, 0xB8, 0x00, 0x00, 0xA0, 0x0F}));
    // partial is still true from the first call, so the check after this also proves that a full
    // image resets it.
    EXPECT_EQ(fromImageFile(full, &partial), everyCodeAndAttribute());
    EXPECT_FALSE(partial);

    // Five bytes are too few for the seven-byte header.
    EXPECT_THROW(fromImageFile({0xFD, 0, 0xB8, 0, 0}), PictureError);
    // The header promises 4000 bytes of cells, but only 2000 follow it.
    EXPECT_THROW(fromImageFile(std::vector<std::uint8_t>(full.begin(), full.begin() + 2007)), PictureError);
}

#ifdef KAZOOT_IMAGE_TOOL
// Run the tool with arguments; returns its exit status.
int runTool(const std::string& arguments) {
    const std::string command = std::string("'") + KAZOOT_IMAGE_TOOL + "' " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    // system returns a wait status, not the exit code itself; -1 stands for an abnormal end and
    // equals none of the statuses expected below.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PictureTool, DecompilesAndCompilesBackToTheSameBytes) {
    // The process id keeps test processes running at the same time out of each other's folders.
    const auto dir = std::filesystem::temp_directory_path() / ("kazoot_picture_tool_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto original = dir / "original.dat";
    {
        const auto bytes = toImageFile(everyCodeAndAttribute());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the tool opens it.
        std::ofstream(original, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // ASSERT, because the later steps need the file this one writes.
    ASSERT_EQ(runTool("decompile '" + original.string() + "' '" + (dir / "edited.pic").string() + "'"), 0);
    ASSERT_EQ(runTool("compile '" + (dir / "edited.pic").string() + "' '" + (dir / "again.dat").string() + "'"), 0);
    std::ifstream a(original, std::ios::binary), b(dir / "again.dat", std::ios::binary);
    const std::string first((std::istreambuf_iterator<char>(a)), {}), second((std::istreambuf_iterator<char>(b)), {});
    EXPECT_EQ(first, second);

    // A broken source fails and leaves no image behind.
    std::ofstream(dir / "broken.pic") << "kazoot-picture\nlegend\n";
    // Status 1 reports a source that could not be compiled; the call without file names further
    // down gives 2.
    EXPECT_EQ(runTool("compile '" + (dir / "broken.pic").string() + "' '" + (dir / "broken.dat").string() + "'"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "broken.dat"));
    EXPECT_EQ(runTool("compile"), 2);
    std::filesystem::remove_all(dir);
}
#endif

}  // namespace
}  // namespace kazoot::picture
