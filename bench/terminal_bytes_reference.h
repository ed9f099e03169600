#pragma once

// The encoder the terminal host's bytes are measured against, written apart
// from the host's own so that it measures rather than mirrors it: it sends
// only the cells that look different (a blank shows only its background),
// may scroll the text window (rows 1-24) up within a scroll region and erase
// the blanks that end a row, and sets the foreground and background (and
// blink) together in one SGR sequence wherever the colours change. Its
// bytes are built for real and counted.

#include <array>
#include <string>

#include "console/cp437.h"
#include "console/host.h"
#include "console/raster.h"

namespace kazoot::bench {

// How the reference names a colour: the terminal's sixteen (ESC [ 93;44 m),
// the nearest of 256 (ESC [ 38;5;227;48;5;19 m) or the VGA's own, direct
// (ESC [ 38;2;255;255;85;48;2;0;0;170 m).
enum class ColorStyle { sixteen, cube256, direct };

class ReferenceEncoder {
public:
    explicit ReferenceEncoder(ColorStyle style) : style_(style) { shown_.fill(kBlank); }

    // The bytes that bring the terminal from what it shows to `after`.
    std::string frame(const CellGrid& after) {
        std::string bytes;
        scrollIfWorthIt(after, bytes);
        for (int row = 0; row < kRows; ++row) drawRow(after, row, bytes);
        return bytes;
    }

private:
    static constexpr Cell kBlank = 0x0720;  // grey on black, as a cleared screen holds
    static constexpr int kTextRows = 24;    // rows 1-24 scroll in the credits; row 25 stays

    static bool isBlank(Cell cell) {
        const int code = cell & 0xFF;
        return code == 0 || code == 32 || code == 255;
    }
    static int background(Cell cell) { return (cell >> 12) & 7; }
    static bool looksSame(Cell a, Cell b) {
        return a == b || (isBlank(a) && isBlank(b) && background(a) == background(b));
    }
    bool rowMatches(const CellGrid& after, int row, int shownRow) const {
        for (int c = 0; c < kColumns; ++c) {
            if (!looksSame(shown_[shownRow * kColumns + c], after[row * kColumns + c])) return false;
        }
        return true;
    }

    // One colour's SGR parameters.
    std::string color(int pc, bool back) const {
        // The PC's colour order against the terminal's (black, red, green, yellow, blue, magenta, cyan, white).
        static constexpr int kTerminalOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        // The nearest of colours 16-255 to each VGA colour, worked out by hand.
        static constexpr int kCube[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
        switch (style_) {
            case ColorStyle::sixteen:
                return std::to_string((pc & 8 ? (back ? 100 : 90) : (back ? 40 : 30)) + kTerminalOrder[pc & 7]);
            case ColorStyle::cube256: return std::string(back ? "48;5;" : "38;5;") + std::to_string(kCube[pc & 15]);
            case ColorStyle::direct: {
                const Rgb rgb = kVgaPalette[static_cast<std::size_t>(pc & 15)];
                return std::string(back ? "48;2;" : "38;2;") + std::to_string(rgb.r) + ';' + std::to_string(rgb.g) +
                       ';' + std::to_string(rgb.b);
            }
        }
        return {};
    }

    // Make the terminal's colours those of `attribute` (for a blank, only its background).
    void setColors(int attribute, bool blank, std::string& bytes) {
        if (attribute_ == attribute) return;
        if (blank && attribute_ >= 0 && (attribute_ & 0x70) == (attribute & 0x70)) return;
        bytes += "\033[";
        if ((attribute_ & 0x80) != 0 && (attribute & 0x80) == 0) bytes += "25;";
        if ((attribute & 0x80) != 0 && (attribute_ < 0 || (attribute_ & 0x80) == 0)) bytes += "5;";
        bytes += color(attribute & 15, false) + ';' + color((attribute >> 4) & 7, true) + 'm';
        attribute_ = attribute;
    }

    void moveTo(int k, std::string& bytes) {
        bytes += "\033[" + std::to_string(k / kColumns + 1) + ';' + std::to_string(k % kColumns + 1) + 'H';
        cursor_ = k;
    }

    void put(const CellGrid& after, int k, std::string& bytes) {
        setColors(after[k] >> 8, isBlank(after[k]), bytes);
        bytes += isBlank(after[k]) ? std::string(" ") : cp437ToUtf8(static_cast<std::uint8_t>(after[k] & 0xFF));
        shown_[k] = after[k];
        cursor_ = k % kColumns == kColumns - 1 ? -1 : k + 1;  // past the last column: place it afresh
    }

    // Scroll the text window up where that finds more rows again than not moving.
    void scrollIfWorthIt(const CellGrid& after, std::string& bytes) {
        const auto found = [&](int up) {
            int rows = 0;
            for (int r = 0; r + up < kTextRows; ++r) rows += rowMatches(after, r, r + up) ? 1 : 0;
            return rows;
        };
        int best = 0;
        for (int up = 1; up < kTextRows; ++up) {
            if (found(up) > found(best)) best = up;
        }
        if (best == 0 || found(best) <= found(0) + 1) return;
        setColors(0x07, true, bytes);  // the rows coming in are blank on black
        bytes += "\033[1;" + std::to_string(kTextRows) + "r\033[" + std::to_string(kTextRows) + "H";
        bytes.append(static_cast<std::size_t>(best), '\n');
        bytes += "\033[r";
        cursor_ = 0;
        std::copy(shown_.begin() + best * kColumns, shown_.begin() + kTextRows * kColumns, shown_.begin());
        std::fill(shown_.begin() + (kTextRows - best) * kColumns, shown_.begin() + kTextRows * kColumns, kBlank);
    }

    void drawRow(const CellGrid& after, int row, std::string& bytes) {
        const int first = row * kColumns;
        const int end = first + kColumns;
        int tail = end;  // the blanks of one background that end the row
        while (tail > first && isBlank(after[tail - 1]) && background(after[tail - 1]) == background(after[end - 1])) {
            --tail;
        }
        int firstChangedInTail = tail;
        while (firstChangedInTail < end && looksSame(shown_[firstChangedInTail], after[firstChangedInTail])) {
            ++firstChangedInTail;
        }
        const bool erase = tail < end && firstChangedInTail < end && end - firstChangedInTail > 3;
        const int drawTo = erase ? firstChangedInTail : end;
        for (int k = first; k < drawTo; ++k) {
            if (looksSame(shown_[k], after[k])) continue;
            if (cursor_ != k) {
                if (cursor_ >= first && cursor_ < k && k - cursor_ <= 3) {
                    while (cursor_ != k) put(after, cursor_, bytes);  // write over a short gap
                } else {
                    moveTo(k, bytes);
                }
            }
            put(after, k, bytes);
        }
        if (!erase) return;
        if (cursor_ != firstChangedInTail) moveTo(firstChangedInTail, bytes);
        setColors(after[end - 1] >> 8, true, bytes);
        bytes += "\033[K";
        for (int k = firstChangedInTail; k < end; ++k) shown_[k] = after[k];
    }

    ColorStyle style_;
    CellGrid shown_{};
    int attribute_ = -1;  // the terminal's colours: not known at first
    int cursor_ = -1;
};

}  // namespace kazoot::bench
