// The game's icon: a die showing five, drawn in text cells as the opening
// screen draws its dice (light grey face, black pips, a black shadow on the
// blue desktop), rasterized as the VGA shows it and written as one PNG for
// each size of the hicolor icon theme. The small sizes are drawn for their
// size, every pixel one of the four colours, not shrunk from the large one.
//   kazoot-icon OUTPUT_FOLDER SIZE...   writes OUTPUT_FOLDER/kazoot-SIZE.png
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "console/host.h"
#include "console/pc_colors.h"
#include "console/raster.h"
#include "tools/png_file.h"

namespace {

using kazoot::Cell;
using kazoot::CellGrid;

constexpr int kBaseSize = 64;      // the icon as drawn: one screen pixel a pixel
constexpr int kDieLeftPixels = 5;  // where the die and its shadow sit in the 64 x 64 square
constexpr int kDieTopPixels = 4;
constexpr std::uint8_t kPip = 254;        // ■, the pips of the opening screen's dice
constexpr std::uint8_t kFullBlock = 219;  // █, the shadow beside a die
constexpr std::uint8_t kUpperHalf = 223;  // ▀, the shadow under a die
constexpr int kDieColumns = 5;            // the face: 5 cells by 3 rows, 45 x 48 pixels
constexpr int kDieRows = 3;

// A cell of a character in a foreground on a background.
Cell cell(std::uint8_t code, kazoot::PcColor foreground, kazoot::PcColor background) {
    return static_cast<Cell>(code | ((foreground | (background << 4)) << 8));
}

// The die in the top-left corner of a blue screen: face at columns 0-4 of
// rows 0-2 with pips in the corners and the middle, the shadow one column to
// the right and half a row below.
CellGrid drawDie() {
    CellGrid grid;
    grid.fill(cell(' ', kazoot::lightGrey, kazoot::blue));
    auto at = [&grid](int row, int column) -> Cell& {
        return grid[static_cast<std::size_t>(row * kazoot::kColumns + column)];
    };
    for (int row = 0; row < kDieRows; ++row) {
        for (int column = 0; column < kDieColumns; ++column)
            at(row, column) = cell(' ', kazoot::black, kazoot::lightGrey);
    }
    for (const auto& [row, column] : {std::pair{0, 0}, {0, 4}, {1, 2}, {2, 0}, {2, 4}}) {
        at(row, column) = cell(kPip, kazoot::black, kazoot::lightGrey);
    }
    for (int row = 1; row < kDieRows; ++row) at(row, kDieColumns) = cell(kFullBlock, kazoot::black, kazoot::blue);
    for (int column = 1; column <= kDieColumns; ++column)
        at(kDieRows, column) = cell(kUpperHalf, kazoot::black, kazoot::blue);
    return grid;
}

// The 64 x 64 icon: the die and its shadow cut from the rasterized screen and
// set on the desktop's blue.
std::vector<std::uint8_t> baseIcon() {
    const kazoot::RgbaImage screen = kazoot::rasterize(drawDie(), true);
    const int width = (kDieColumns + 1) * kazoot::kCellWidthPixels;                           // 54
    const int height = kDieRows * kazoot::kCellHeightPixels + kazoot::kCellHeightPixels / 2;  // 56
    const kazoot::Rgb blue = kazoot::kVgaPalette[kazoot::blue];
    std::vector<std::uint8_t> icon;
    for (int i = 0; i < kBaseSize * kBaseSize; ++i) icon.insert(icon.end(), {blue.r, blue.g, blue.b, 255});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t from = (static_cast<std::size_t>(y) * kazoot::kScreenWidthPixels + x) * 4;
            const std::size_t to = (static_cast<std::size_t>(y + kDieTopPixels) * kBaseSize + x + kDieLeftPixels) * 4;
            for (int channel = 0; channel < 4; ++channel) icon[to + channel] = screen[from + channel];
        }
    }
    return icon;
}

// One pixel of the given PC colour, as RGBA.
void putColour(std::vector<std::uint8_t>& icon, int size, int x, int y, kazoot::PcColor colour) {
    const kazoot::Rgb rgb = kazoot::kVgaPalette[colour];
    const std::size_t at = (static_cast<std::size_t>(y) * size + x) * 4;
    icon[at] = rgb.r;
    icon[at + 1] = rgb.g;
    icon[at + 2] = rgb.b;
    icon[at + 3] = 255;
}

// The die drawn cell by cell at `cellWidth` x `cellHeight` pixels a cell,
// its top left corner at (left, top) of a `size` square: the face's 5 x 3
// cells, a pip in the middle of the corner and centre cells (inset equally
// on both sides, so the face stays symmetric), the shadow a full cell to the
// right and half a cell below, as the large icon has them.
std::vector<std::uint8_t> cellIcon(int size, int cellWidth, int cellHeight, int left, int top) {
    std::vector<std::uint8_t> icon(static_cast<std::size_t>(size) * size * 4);
    const int faceWidth = kDieColumns * cellWidth;
    const int faceHeight = kDieRows * cellHeight;
    const int pipInsetX = (cellWidth + 4) / 9;  // the pip's glyph leaves 1 of the 9 columns of a VGA cell
    const int pipInsetY = cellHeight / 4;       // and 4 of its 16 scan lines, above and below
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int fx = x - left;
            const int fy = y - top;
            kazoot::PcColor colour = kazoot::blue;
            if (fx >= 0 && fx < faceWidth && fy >= 0 && fy < faceHeight) {
                const int column = fx / cellWidth;
                const int row = fy / cellHeight;
                const int inX = fx % cellWidth;
                const int inY = fy % cellHeight;
                const bool pipCell = (row != 1 && (column == 0 || column == 4)) || (row == 1 && column == 2);
                const bool inPip =
                    inX >= pipInsetX && inX < cellWidth - pipInsetX && inY >= pipInsetY && inY < cellHeight - pipInsetY;
                colour = pipCell && inPip ? kazoot::black : kazoot::lightGrey;
            } else if ((fx >= faceWidth && fx < faceWidth + cellWidth && fy >= cellHeight &&
                        fy < faceHeight + cellHeight / 2) ||
                       (fy >= faceHeight && fy < faceHeight + cellHeight / 2 && fx >= cellWidth &&
                        fx < faceWidth + cellWidth)) {
                colour = kazoot::black;  // the shadow: █ beside the lower rows, ▀ under the face
            }
            putColour(icon, size, x, y, colour);
        }
    }
    return icon;
}

// The 16 pixel icon, drawn pixel by pixel: at two pixels a pip, the cells'
// own proportions would put the pips on the face's edge. A square face of 12
// with pips of 2 x 2 two in from each side, the shadow 2 wide.
std::vector<std::uint8_t> icon16() {
    static constexpr const char* kRows[16] = {
        "................",  //
        ".############...",  // the face: light grey
        ".############...",  //
        ".##@@####@@##@@.",  // the pips and the shadow: black
        ".##@@####@@##@@.",  //
        ".############@@.",  //
        ".#####@@#####@@.",  // the centre pip
        ".#####@@#####@@.",  //
        ".############@@.",  //
        ".##@@####@@##@@.",  //
        ".##@@####@@##@@.",  //
        ".############@@.",  //
        ".############@@.",  //
        "...@@@@@@@@@@@@.",  // the shadow under the face
        "...@@@@@@@@@@@@.",  //
        "................",  // the desktop: blue
    };
    constexpr int kSize = 16;
    std::vector<std::uint8_t> icon(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const char pixel = kRows[y][x];
            putColour(icon, kSize, x, y,
                      pixel == '#'   ? kazoot::lightGrey
                      : pixel == '@' ? kazoot::black
                                     : kazoot::blue);
        }
    }
    return icon;
}

// The icon made smaller for a size without a drawing of its own: each
// pixel the average of the area of the 64 x 64 icon it covers, so the pips
// fade rather than vanish.
std::vector<std::uint8_t> shrink(const std::vector<std::uint8_t>& icon, int size) {
    const double step = static_cast<double>(kBaseSize) / size;
    std::vector<std::uint8_t> out;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double sum[3] = {0, 0, 0};
            for (int sy = 0; sy < kBaseSize; ++sy) {
                const double cover_y =
                    std::max(0.0, std::min((y + 1) * step, sy + 1.0) - std::max(y * step, double(sy)));
                if (cover_y <= 0) continue;
                for (int sx = 0; sx < kBaseSize; ++sx) {
                    const double cover_x =
                        std::max(0.0, std::min((x + 1) * step, sx + 1.0) - std::max(x * step, double(sx)));
                    if (cover_x <= 0) continue;
                    const std::size_t at = (static_cast<std::size_t>(sy) * kBaseSize + sx) * 4;
                    for (int channel = 0; channel < 3; ++channel)
                        sum[channel] += icon[at + channel] * cover_x * cover_y;
                }
            }
            for (double value : sum) out.push_back(static_cast<std::uint8_t>(std::lround(value / (step * step))));
            out.push_back(255);
        }
    }
    return out;
}

// The icon at a size below the large one: drawn for 16, 32 and 48, else shrunk.
std::vector<std::uint8_t> smallIcon(const std::vector<std::uint8_t>& base, int size) {
    switch (size) {
        case 16: return icon16();
        case 32: return cellIcon(32, 5, 8, 1, 2);   // a 25 x 24 face and its shadow: 30 x 28
        case 48: return cellIcon(48, 7, 12, 3, 3);  // a 35 x 36 face and its shadow: 42 x 42
        default: return shrink(base, size);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kazoot-icon OUTPUT_FOLDER SIZE...\n");
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        const std::vector<std::uint8_t> icon = baseIcon();
        for (int i = 2; i < argc; ++i) {
            const int size = std::atoi(argv[i]);
            if (size < 1 || (size > kBaseSize && size % kBaseSize != 0)) {
                std::fprintf(stderr, "kazoot-icon: %s: a size is 1 to 64 or a multiple of 64\n", argv[i]);
                return 2;
            }
            const std::filesystem::path out = folder / ("kazoot-" + std::to_string(size) + ".png");
            if (size >= kBaseSize) {
                kazoot::picture::writePng(out, icon, kBaseSize, kBaseSize, size / kBaseSize);
            } else {
                kazoot::picture::writePng(out, smallIcon(icon, size), size, size);
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kazoot-icon: %s\n", error.what());
        return 1;
    }
    return 0;
}
