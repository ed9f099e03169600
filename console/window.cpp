#include "console/window.h"

#include <algorithm>
#include <string>

#include "console/region.h"

namespace kazoot {

namespace {

// The PC drew a window cell by cell, two horizontal retraces a cell, and that
// was what the eye saw of a growing window. 80 microseconds a cell gives the
// help window's nine frames about a third of a second, near the old pace.
constexpr double kSecondsPerCell = 80e-6;

constexpr std::uint8_t kShadowAttribute = 7;  // light grey on black

// Corner, edge and side characters of one frame style.
struct FrameChars {
    char topLeft, top, topRight, side, bottomLeft, bottom, bottomRight;
};

// The frame characters of a style; any style outside 1-4 is a blank block.
FrameChars frameFor(int style) {
    switch (style) {
        case 1: return {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xC4', '\xD9'};  // single
        case 2: return {'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xCD', '\xBC'};  // double
        case 3: return {'\xD6', '\xC4', '\xB7', '\xBA', '\xD3', '\xC4', '\xBD'};  // double sides
        case 4: return {'\xD5', '\xCD', '\xB8', '\xB3', '\xD4', '\xCD', '\xBE'};  // double top and bottom
        default: return {' ', ' ', ' ', ' ', ' ', ' ', ' '};                      // blank block
    }
}

// Write one line of the window from (row, column), keeping to the screen:
// a window that does not fit is cut at the screen's edges rather than
// running on into the next row.
void putLine(Console& console, std::string_view line, int row, int column, std::uint8_t attribute) {
    if (row < 1 || row > kRows) return;
    const int first = std::max(column, 1);
    const int last = std::min(column + static_cast<int>(line.size()) - 1, kColumns);
    if (first > last) return;
    putText(console, line.substr(static_cast<std::size_t>(first - column), static_cast<std::size_t>(last - first + 1)),
            row, first, attribute);
}

// Start position (1-based in the top line) of a bracketed title: half of
// (L - T - 1), a half going to the even neighbour.
int titlePosition(int lineLength, int titleLength) {
    const int twice = lineLength - titleLength - 1;
    const int low = twice / 2;
    if (twice % 2 == 0) return low;
    return (low % 2 == 0) ? low : low + 1;
}

// Draw one frame for the current rectangle; returns the cells written.
int drawFrame(Console& console, int top, int left, int bottom, int right, int style, std::uint8_t attribute,
              std::string_view title) {
    const FrameChars f = frameFor(style);
    const int width = right - left + 1;
    std::string topLine = f.topLeft + std::string(width, f.top) + f.topRight;
    const std::string middleLine = f.side + std::string(width, ' ') + f.side;
    const std::string bottomLine = f.bottomLeft + std::string(width, f.bottom) + f.bottomRight;

    const int lineLength = width + 2;
    const int titleLength = static_cast<int>(title.size());
    if (titleLength > 0 && titleLength <= lineLength - 5) {
        const int p = titlePosition(lineLength, titleLength);
        std::string bracketed(1, '[');
        bracketed.append(title);
        bracketed.push_back(']');
        topLine.replace(static_cast<std::size_t>(p - 1), bracketed.size(), bracketed);
    }

    putLine(console, topLine, top - 1, left - 1, attribute);
    for (int row = top; row <= bottom; ++row) putLine(console, middleLine, row, left - 1, attribute);
    putLine(console, bottomLine, bottom + 1, left - 1, attribute);
    return lineLength * (bottom - top + 3);
}

// Grey the two columns left of the window and the row below it, keeping
// the characters that are there.
void drawShadow(Console& console, int top, int left, int bottom, int right) {
    const int sc = left - 3;
    const auto grey = [&](int row, int column) {
        if (row < 1 || row > kRows || column < 1 || column > kColumns) return;
        const std::string cell(1, static_cast<char>(console.charAt(row, column)));
        putText(console, cell, row, column, kShadowAttribute);
    };
    for (int row = top; row <= bottom + 1; ++row) {
        grey(row, sc);
        grey(row, sc + 1);
    }
    for (int column = sc; column <= right; ++column) grey(bottom + 2, column);
}

}  // namespace

// Draw a framed window, at once or growing out of its centre.
void MAKEWIND(Console& console, int top, int left, int bottom, int right, int& style, int foreground, int background,
              int& explode, int& shadow, std::string_view title) {
    const auto attribute = static_cast<std::uint8_t>(((background & 7) * 16 + foreground) & 0xFF);
    if (style < 0 || style > 4) style = 0;
    if (top > bottom || left > right) {
        // An inverted rectangle has no cells to draw (and would never finish growing).
        shadow = 0;
        explode = 0;
        return;
    }

    if (explode == 0) {
        const int cells = drawFrame(console, top, left, bottom, right, style, attribute, title);
        console.delay(cells * kSecondsPerCell);
    } else {
        const int hc = (right - left) / 2;
        const int hr = (bottom - top) / 2;
        int curLeft = left + hc;
        int curRight = right - hc;
        int curTop = top + hr;
        int curBottom = bottom - hr;
        for (;;) {
            if (left < curLeft) curLeft = std::max(curLeft - 3, left);
            if (right > curRight) curRight = std::min(curRight + 3, right);
            if (top < curTop) --curTop;
            if (bottom > curBottom) ++curBottom;
            const int cells = drawFrame(console, curTop, curLeft, curBottom, curRight, style, attribute, title);
            console.delay(cells * kSecondsPerCell);
            if (curLeft == left && curRight == right && curTop == top && curBottom == bottom) break;
        }
    }

    if (shadow != 0) {
        const int sc = left - 3;
        if (sc < 1 || sc > kColumns) {
            shadow = 0;
        } else {
            drawShadow(console, top, left, bottom, right);
        }
    }
    explode = 0;
}

}  // namespace kazoot
