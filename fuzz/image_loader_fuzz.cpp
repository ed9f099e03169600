// Arbitrary bytes as a screen picture file: the loader either puts exactly
// the bytes the header announces at the place it names (dropping those past
// the screen) and touches nothing else, or, for a file too short, ends with
// the "Bad file mode" report over the bytes it did place. Never a crash, a
// hang, or a cell written outside the announced range.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/image_loader.h"
#include "console/program_exit.h"
#include "hosts/scripted/scripted_host.h"

namespace {

using kazoot::Cell;
using kazoot::CellGrid;

constexpr std::size_t kHeaderBytes = 7;    // kind, segment, offset, length
constexpr double kReportKeySeconds = 0.5;  // just after the report's 0.3-second pause
constexpr std::string_view kShortFileReport = "Bad file mode in module KAZOOT   at address 1200:0010";
constexpr std::string_view kReportPrompt = "Hit any key to return to system";

// Stop the run with a message: libFuzzer keeps the input that did it.
[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "image loader fuzz: %s\n", why.c_str());
    std::abort();
}

// A folder of this process's own for the picture file, removed at exit.
const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string name = (std::filesystem::temp_directory_path() / "kazoot-fuzz-image.XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) fail("no scratch folder");
        std::atexit([] { std::filesystem::remove_all(scratchFolder()); });
        return std::filesystem::path(name);
    }();
    return folder;
}

// A grid where every cell differs from its neighbours, so a stray write shows.
CellGrid patternGrid() {
    CellGrid grid{};
    for (int k = 0; k < kazoot::kCellCount; ++k) grid[k] = static_cast<Cell>(0x5A00 + (k * 37) % 251);
    return grid;
}

// Put byte k (0-3999) of the grid in its PC layout.
void putByte(CellGrid& grid, std::size_t k, std::uint8_t value) {
    Cell& cell = grid[k / 2];
    cell =
        (k % 2 == 0) ? static_cast<Cell>((cell & 0xFF00) | value) : static_cast<Cell>((cell & 0x00FF) | (value << 8));
}

// Write a text into the grid from (row, 1) on, as the report prints it.
void putText(CellGrid& grid, int row, std::string_view text, std::uint8_t attribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        grid[static_cast<std::size_t>((row - 1) * kazoot::kColumns) + i] =
            static_cast<Cell>(static_cast<std::uint8_t>(text[i]) | (attribute << 8));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = scratchFolder() / "fuzz.dat";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    // What the grid must hold afterwards, worked out from the bytes alone.
    CellGrid expected = patternGrid();
    bool complete = size >= kHeaderBytes;
    if (complete) {
        const std::size_t offset = data[3] | (data[4] << 8);
        const std::size_t length = data[5] | (data[6] << 8);
        const std::size_t present = std::min(length, size - kHeaderBytes);
        for (std::size_t i = 0; i < present; ++i) {
            if (offset + i < 2 * kazoot::kCellCount) putByte(expected, offset + i, data[kHeaderBytes + i]);
        }
        complete = present == length;
    }

    kazoot::ScriptedHost host;
    kazoot::Console console(host);
    console.setImageFolder(scratchFolder());
    const CellGrid before = patternGrid();
    for (int k = 0; k < kazoot::kCellCount; ++k) console.setCellAt(k, before[k]);
    host.pressAt(kReportKeySeconds, kazoot::HostKey{false, 'x'});
    host.setIdleLimit(1.0);
    const std::uint8_t attribute = console.attribute();

    try {
        kazoot::loadImage(console, "fuzz.dat");
    } catch (const kazoot::ProgramExit& exit) {
        if (complete) fail("a complete file ended the program");
        if (exit.status != 1) fail("the report ended with status " + std::to_string(exit.status));
        putText(expected, 2, kShortFileReport, attribute);
        putText(expected, 4, kReportPrompt, attribute);
        if (console.cells() != expected) fail("the report's screen is not the bytes placed plus the report");
        return 0;
    } catch (const kazoot::ScriptExhausted&) {
        fail("the report did not take its key");
    }
    if (!complete) fail("a short file loaded without the report");
    if (console.cells() != expected) fail("the grid is not the announced bytes at the announced place");
    if (console.cursorRow() != 1 || console.rawCursorColumn() != 1 || console.attribute() != attribute) {
        fail("loading moved the cursor or changed the colours");
    }
    if (host.keysLeft() != 1) fail("loading took a key");
    return 0;
}
