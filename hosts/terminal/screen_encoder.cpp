#include "hosts/terminal/screen_encoder.h"

#include <algorithm>
#include <optional>

#include "console/cp437.h"

namespace kazoot {

namespace {

using Look = ScreenEncoder::Look;
using Looks = ScreenEncoder::Looks;
using State = ScreenEncoder::State;

constexpr std::size_t kRow = kColumns;

// A blank that shows only its background (a reversed one shows its foreground).
bool plainBlank(const Look& look) { return look.glyph == U' ' && !look.ink.reverse; }

// Whether the terminal shows `wanted` where it shows `shown`.
bool looksSame(const Look& shown, const Look& wanted) {
    if (!shown.known) return false;
    if (plainBlank(shown) && plainBlank(wanted)) return shown.ink.background == wanted.ink.background;
    return shown.glyph == wanted.glyph && shown.ink == wanted.ink;
}

bool rowLooksSame(const Looks& shown, int shownRow, const Looks& wanted, int wantedRow) {
    for (int c = 0; c < kColumns; ++c) {
        if (!looksSame(shown[static_cast<std::size_t>(shownRow * kColumns + c)],
                       wanted[static_cast<std::size_t>(wantedRow * kColumns + c)])) {
            return false;
        }
    }
    return true;
}

// The grid as looks: glyphs and inks in the mode.
Looks looksOf(const CellGrid& cells, ColorMode mode) {
    Looks looks{};
    for (std::size_t k = 0; k < looks.size(); ++k) {
        const auto code = static_cast<std::uint8_t>(cells[k] & 0xFF);
        const CellInk cell = cellInk(static_cast<std::uint8_t>(cells[k] >> 8), mode);
        const bool blank = cell.blank || code == 0 || code == 32 || code == 255;
        looks[k] = {blank ? U' ' : static_cast<char32_t>(cellGlyph(code)), cell.ink, true};
    }
    return looks;
}

std::string number(int n) { return std::to_string(n); }

}  // namespace

ScreenEncoder::ScreenEncoder(EncoderSettings settings) : settings_(settings) {}

void ScreenEncoder::resize(int rows, int columns) {
    rows_ = std::max(rows, kRows);
    columns_ = std::max(columns, kColumns);
    top_ = (rows_ - kRows) / 2;
    left_ = (columns_ - kColumns) / 2;
    redraw_ = true;
}

// Set the terminal's colours and attributes to `ink`, in one sequence.
std::string ScreenEncoder::setPen(State& state, const Ink& ink) const {
    std::string bytes = sgrBetween(state.penKnown ? &state.pen : nullptr, ink, settings_.mode);
    state.pen = ink;
    state.penKnown = true;
    return bytes;
}

// The cursor move to a grid cell, as the shortest CUP.
std::string ScreenEncoder::cursorTo(int row, int column) const {
    const int r = top_ + row + 1;
    const int c = left_ + column + 1;
    if (c == 1) return r == 1 ? "\033[H" : "\033[" + number(r) + "H";
    return "\033[" + number(r) + ';' + number(c) + 'H';
}

// Whether erasing to the end of the row leaves `background` there, and only
// there: the erase fills with the current background only where the
// terminal has bce, and it reaches the terminal's edge, past the margin.
bool ScreenEncoder::canErase(std::int8_t background) const {
    if (!settings_.backColorErase && background != Ink::kDefaultColor) return false;
    return left_ + kColumns == columns_ || background == marginInk(settings_.mode).background;
}

// Write one cell at the cursor.
std::string ScreenEncoder::writeCell(State& state, const Look& look, int row, int column) const {
    Ink ink = look.ink;
    if (plainBlank(look) && state.penKnown) {
        // Only the background shows: keep the foreground and attributes set.
        ink = state.pen;
        ink.background = look.ink.background;
        ink.reverse = false;
    }
    std::string bytes = setPen(state, ink);
    bytes += utf8Encode(look.glyph);
    state.shown[static_cast<std::size_t>(row * kColumns + column)] = {look.glyph, ink, true};
    state.cursorRow = row;
    state.cursorColumn = column + 1;
    // At the terminal's last column the cursor waits to wrap: place it afresh.
    if (left_ + column + 1 >= columns_) state.cursorRow = -1;
    return bytes;
}

// Bring the cursor to a cell of a row whose cells before it are as wanted:
// the shortest of a cursor move, a move forward and writing the cells between again.
std::string ScreenEncoder::moveTo(State& state, const Looks& wanted, int row, int column) const {
    if (state.cursorRow == row && state.cursorColumn == column) return {};
    std::string best = cursorTo(row, column);
    std::optional<State> overwritten;
    if (state.cursorRow == row && state.cursorColumn < column) {
        const int gap = column - state.cursorColumn;
        const std::string forward = gap == 1 ? "\033[C" : "\033[" + number(gap) + 'C';
        if (forward.size() < best.size()) best = forward;
        if (gap <= 3) {
            State trial = state;
            std::string again;
            for (int c = state.cursorColumn; c < column; ++c) {
                again += writeCell(trial, wanted[static_cast<std::size_t>(row * kColumns + c)], row, c);
            }
            if (again.size() < best.size()) {
                best = again;
                overwritten = std::move(trial);
            }
        }
    }
    if (overwritten) {
        state = std::move(*overwritten);
    } else {
        state.cursorRow = row;
        state.cursorColumn = column;
    }
    return best;
}

// Send the row's changed cells; with `eraseTail`, the blanks that end it by
// one erase to the line's end (empty when that does not apply).
std::string ScreenEncoder::encodeRow(State& state, const Looks& wanted, int row, bool eraseTail) const {
    const std::size_t base = static_cast<std::size_t>(row) * kRow;
    const auto changed = [&](int c) {
        return !looksSame(state.shown[base + static_cast<std::size_t>(c)], wanted[base + static_cast<std::size_t>(c)]);
    };
    int end = kColumns;
    std::int8_t tailBackground = Ink::kDefaultColor;
    if (eraseTail) {
        const Look& last = wanted[base + kRow - 1];
        if (!plainBlank(last)) return {};
        tailBackground = last.ink.background;
        int tail = kColumns;
        while (tail > 0 && plainBlank(wanted[base + static_cast<std::size_t>(tail - 1)]) &&
               wanted[base + static_cast<std::size_t>(tail - 1)].ink.background == tailBackground) {
            --tail;
        }
        end = tail;
        while (end < kColumns && !changed(end)) ++end;
        if (end == kColumns || !canErase(tailBackground)) return {};
    }
    std::string bytes;
    for (int c = 0; c < end; ++c) {
        if (!changed(c)) continue;
        bytes += moveTo(state, wanted, row, c);
        bytes += writeCell(state, wanted[base + static_cast<std::size_t>(c)], row, c);
    }
    if (eraseTail) {
        bytes += moveTo(state, wanted, row, end);
        Ink ink = state.penKnown ? state.pen : wanted[base + kRow - 1].ink;
        ink.background = tailBackground;
        ink.reverse = false;
        bytes += setPen(state, ink);
        bytes += "\033[K";
        for (int c = end; c < kColumns; ++c) state.shown[base + static_cast<std::size_t>(c)] = {U' ', ink, true};
    }
    return bytes;
}

// Every row's changes, each row the cheaper way.
std::string ScreenEncoder::encodeRows(State& state, const Looks& wanted) const {
    // What one way of sending a row touches: the row's cells, the colours and the cursor.
    struct Touched {
        std::array<Look, kRow> row;
        bool penKnown;
        Ink pen;
        int cursorRow;
        int cursorColumn;
    };
    const auto save = [&state](std::size_t base) {
        Touched touched{{}, state.penKnown, state.pen, state.cursorRow, state.cursorColumn};
        std::copy_n(state.shown.begin() + static_cast<std::ptrdiff_t>(base), kRow, touched.row.begin());
        return touched;
    };
    const auto restore = [&state](std::size_t base, const Touched& touched) {
        std::copy(touched.row.begin(), touched.row.end(), state.shown.begin() + static_cast<std::ptrdiff_t>(base));
        state.penKnown = touched.penKnown;
        state.pen = touched.pen;
        state.cursorRow = touched.cursorRow;
        state.cursorColumn = touched.cursorColumn;
    };
    std::string bytes;
    for (int row = 0; row < kRows; ++row) {
        if (rowLooksSame(state.shown, row, wanted, row)) continue;
        const std::size_t base = static_cast<std::size_t>(row) * kRow;
        const Touched before = save(base);
        std::string erased = encodeRow(state, wanted, row, true);
        if (erased.empty()) {
            bytes += encodeRow(state, wanted, row, false);
            continue;
        }
        const Touched afterErase = save(base);
        restore(base, before);
        std::string plain = encodeRow(state, wanted, row, false);
        if (plain.size() <= erased.size()) {
            bytes += plain;
        } else {
            restore(base, afterErase);
            bytes += erased;
        }
    }
    return bytes;
}

// Scroll grid rows `top` to `bottom` by `shift` rows (up when positive),
// within a scroll region, as the terminal does it: the rows coming in are
// blank in the current background.
std::string ScreenEncoder::scroll(State& state, int top, int bottom, int shift) const {
    std::string bytes;
    const Ink margin = marginInk(settings_.mode);
    if (!state.penKnown || (columns_ > kColumns && state.pen.background != margin.background)) {
        // The rows coming in span the margin too.
        Ink ink = state.penKnown ? state.pen : margin;
        ink.background = margin.background;
        ink.reverse = false;
        bytes += setPen(state, ink);
    }
    const int first = top_ + top + 1;
    const int last = top_ + bottom + 1;
    bytes += "\033[" + number(first) + ';' + number(last) + 'r';
    if (shift > 0) {
        bytes += "\033[" + number(last) + 'H';
        bytes.append(static_cast<std::size_t>(shift), '\n');
    } else {
        bytes += first == 1 ? std::string("\033[H") : "\033[" + number(first) + 'H';
        for (int i = 0; i < -shift; ++i) bytes += "\033M";
    }
    bytes += "\033[r";  // the whole screen again; the cursor goes home
    state.cursorRow = top_ == 0 && left_ == 0 ? 0 : -1;
    state.cursorColumn = 0;

    const bool filled = settings_.backColorErase || state.pen.background == Ink::kDefaultColor;
    const Look blank{U' ', state.pen, filled};
    Looks moved = state.shown;
    for (int row = top; row <= bottom; ++row) {
        const int from = row + shift;
        for (int c = 0; c < kColumns; ++c) {
            const std::size_t k = static_cast<std::size_t>(row * kColumns + c);
            moved[k] =
                from >= top && from <= bottom ? state.shown[static_cast<std::size_t>(from * kColumns + c)] : blank;
        }
    }
    state.shown = moved;
    return bytes;
}

std::string ScreenEncoder::frame(const CellGrid& cells) {
    const Looks wanted = looksOf(cells, settings_.mode);
    std::string bytes;
    if (redraw_) {
        // Clear the whole terminal in the margin's colour, then draw the grid on it.
        state_ = State{};
        bytes += setPen(state_, marginInk(settings_.mode));
        bytes += "\033[H\033[2J";
        const bool filled = settings_.backColorErase || state_.pen.background == Ink::kDefaultColor;
        state_.shown.fill(Look{U' ', state_.pen, filled});
        state_.cursorRow = top_ == 0 && left_ == 0 ? 0 : -1;
        state_.cursorColumn = 0;
        redraw_ = false;
        bytes += encodeRows(state_, wanted);
        return bytes;
    }

    State best = state_;
    std::string bestBytes = encodeRows(best, wanted);
    if (settings_.scrollRegion && !bestBytes.empty()) {
        // Rows the grid shows elsewhere: try scrolling them into place.
        for (int shift = -(kRows - 1); shift < kRows; ++shift) {
            if (shift == 0) continue;
            int top = kRows;
            int bottom = -1;
            int found = 0;
            for (int row = 0; row < kRows; ++row) {
                const int from = row + shift;
                if (from < 0 || from >= kRows) continue;
                if (rowLooksSame(state_.shown, row, wanted, row) || !rowLooksSame(state_.shown, from, wanted, row)) {
                    continue;
                }
                ++found;
                top = std::min({top, row, from});
                bottom = std::max({bottom, row, from});
            }
            if (found < 2) continue;
            State trial = state_;
            std::string trialBytes = scroll(trial, top, bottom, shift);
            trialBytes += encodeRows(trial, wanted);
            if (trialBytes.size() < bestBytes.size()) {
                bestBytes = std::move(trialBytes);
                best = std::move(trial);
            }
        }
    }
    state_ = std::move(best);
    return bytes + bestBytes;
}

}  // namespace kazoot
