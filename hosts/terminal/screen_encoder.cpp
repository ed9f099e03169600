#include "hosts/terminal/screen_encoder.h"

#include <algorithm>
#include <optional>

#include "console/cp437.h"
#include "console/utf8.h"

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

// A row's key: what it looks like folded into a number, so that rows with
// different keys look different; a row with a cell whose look is not known
// matches nothing.
struct RowKey {
    std::uint64_t hash = 0;
    bool known = true;
    bool blank = true;  // only plain blanks: it looks the same under any shift
};

RowKey rowKey(const Looks& looks, int row) {
    RowKey key;
    std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a's offset basis and prime
    const auto mix = [&hash](std::uint64_t value) { hash = (hash ^ value) * 0x100000001b3u; };
    for (int c = 0; c < kColumns; ++c) {
        const Look& look = looks[static_cast<std::size_t>(row * kColumns + c)];
        if (!look.known) key.known = false;
        if (plainBlank(look)) {
            mix(static_cast<std::uint8_t>(look.ink.background));
            continue;
        }
        key.blank = false;
        const Ink& ink = look.ink;
        mix(static_cast<std::uint64_t>(look.glyph) << 32 |
            static_cast<std::uint64_t>(static_cast<std::uint8_t>(ink.foreground)) << 24 |
            static_cast<std::uint64_t>(static_cast<std::uint8_t>(ink.background)) << 16 |
            static_cast<std::uint64_t>(ink.bold) << 2 | static_cast<std::uint64_t>(ink.blink) << 1 |
            static_cast<std::uint64_t>(ink.reverse) | 0x100);
    }
    key.hash = hash;
    return key;
}

// Whether shown row `shownRow` looks like wanted row `wantedRow`: the keys first, then every cell.
bool sameRow(const Looks& shown, const std::array<RowKey, kRows>& shownKeys, int shownRow, const Looks& wanted,
             const std::array<RowKey, kRows>& wantedKeys, int wantedRow) {
    const RowKey& a = shownKeys[static_cast<std::size_t>(shownRow)];
    const RowKey& b = wantedKeys[static_cast<std::size_t>(wantedRow)];
    if (!a.known || a.hash != b.hash) return false;
    return rowLooksSame(shown, shownRow, wanted, wantedRow);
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
// blank in the current background. The region stays set afterwards, so
// that the next scroll of the same rows costs only the line feeds (the
// host's leaving bytes and the next redraw set the whole screen again).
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
    if (state.regionTop != first || state.regionBottom != last) {
        bytes += "\033[" + number(first) + ';' + number(last) + 'r';
        state.regionTop = first;
        state.regionBottom = last;
        // Setting a region sends the cursor home.
        state.cursorRow = top_ == 0 && left_ == 0 ? 0 : -1;
        state.cursorColumn = 0;
    }
    const int edge = shift > 0 ? bottom : top;  // the row the cursor scrolls from
    if (left_ != 0 || state.cursorRow != edge || state.cursorColumn != 0) {
        bytes += edge + top_ == 0 ? std::string("\033[H") : "\033[" + number(edge + top_ + 1) + 'H';
    }
    if (shift > 0) {
        bytes.append(static_cast<std::size_t>(shift), '\n');
    } else {
        for (int i = 0; i < -shift; ++i) bytes += "\033M";
    }
    state.cursorRow = left_ == 0 ? edge : -1;
    state.cursorColumn = 0;

    const bool filled = settings_.backColorErase || state.pen.background == Ink::kDefaultColor;
    const Look blank{U' ', state.pen, filled};
    // In place: up, each row takes one below it, so go down the rows; down, the other way.
    for (int i = 0; i <= bottom - top; ++i) {
        const int row = shift > 0 ? top + i : bottom - i;
        const int from = row + shift;
        const auto to = state.shown.begin() + static_cast<std::ptrdiff_t>(row) * kColumns;
        if (from >= top && from <= bottom) {
            std::copy_n(state.shown.begin() + static_cast<std::ptrdiff_t>(from) * kColumns, kColumns, to);
        } else {
            std::fill_n(to, kColumns, blank);
        }
    }
    return bytes;
}

std::string ScreenEncoder::frame(const CellGrid& cells) {
    const Looks wanted = looksOf(cells, settings_.mode);
    std::string bytes;
    if (redraw_) {
        // Clear the whole terminal in the margin's colour, then draw the grid on it.
        if (state_.regionTop != 0) bytes += "\033[r";  // the whole screen scrolls again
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

    // The rows as they are and as they are wanted, each as a key: rows
    // with different keys look different, so only rows with equal keys are
    // compared cell by cell.
    std::array<RowKey, kRows> shownKeys;
    std::array<RowKey, kRows> wantedKeys;
    std::array<bool, kRows> inPlace;
    for (int row = 0; row < kRows; ++row) {
        shownKeys[static_cast<std::size_t>(row)] = rowKey(state_.shown, row);
        wantedKeys[static_cast<std::size_t>(row)] = rowKey(wanted, row);
        inPlace[static_cast<std::size_t>(row)] = sameRow(state_.shown, shownKeys, row, wanted, wantedKeys, row);
    }

    State* best = &scratch_[0];
    *best = state_;
    std::string bestBytes = encodeRows(*best, wanted);
    if (settings_.scrollRegion && !bestBytes.empty()) {
        // Rows the grid shows elsewhere: try scrolling them into place. A
        // shift is tried only when it brings a row with something on it:
        // blank rows match under every shift and gain nothing moved.
        State* trial = &scratch_[1];
        for (int shift = -(kRows - 1); shift < kRows; ++shift) {
            if (shift == 0) continue;
            int top = kRows;
            int bottom = -1;
            int found = 0;
            int drawnFound = 0;
            for (int row = std::max(0, -shift); row < kRows && row + shift < kRows; ++row) {
                const int from = row + shift;
                if (inPlace[static_cast<std::size_t>(row)] ||
                    !sameRow(state_.shown, shownKeys, from, wanted, wantedKeys, row)) {
                    continue;
                }
                ++found;
                if (!wantedKeys[static_cast<std::size_t>(row)].blank) ++drawnFound;
                top = std::min({top, row, from});
                bottom = std::max({bottom, row, from});
            }
            if (found < 2 || drawnFound == 0) continue;
            // The region already set where it holds the rows (it costs
            // nothing to set), the rows from the screen's edge the rows move
            // away from (which later lines of a roll share), and the smallest.
            const int setTop = state_.regionTop - top_ - 1;
            const int setBottom = state_.regionBottom - top_ - 1;
            std::array<std::pair<int, int>, 3> regions{};
            int count = 0;
            if (state_.regionTop != 0 && setTop <= top && setBottom >= bottom) regions[count++] = {setTop, setBottom};
            regions[count++] = shift > 0 ? std::pair{0, bottom} : std::pair{top, kRows - 1};
            regions[count++] = {top, bottom};
            for (int way = 0; way < count; ++way) {
                if (way > 0 && regions[static_cast<std::size_t>(way)] == regions[static_cast<std::size_t>(way - 1)])
                    continue;
                *trial = state_;
                std::string trialBytes = scroll(*trial, regions[static_cast<std::size_t>(way)].first,
                                                regions[static_cast<std::size_t>(way)].second, shift);
                trialBytes += encodeRows(*trial, wanted);
                if (trialBytes.size() < bestBytes.size()) {
                    bestBytes = std::move(trialBytes);
                    std::swap(best, trial);
                }
            }
        }
    }
    state_ = *best;
    return bytes + bestBytes;
}

}  // namespace kazoot
