#pragma once

#include <array>
#include <string>

#include "console/host.h"
#include "hosts/terminal/terminal_style.h"

namespace kazoot {

// What the terminal can do that the encoder may use.
struct EncoderSettings {
    ColorMode mode = ColorMode::monochrome;
    // Erasing and scrolling fill with the current background (terminfo's bce),
    // not the terminal's default one.
    bool backColorErase = false;
    // The terminal scrolls a region of rows (terminfo's csr).
    bool scrollRegion = false;
};

// Turns the game's grid into the bytes that bring a terminal from what it
// shows to the grid, centred in a terminal of any size of at least 80 x 25:
// only the cells that look different are sent (a blank shows only its
// background, so its foreground is whatever costs least), rows that moved
// are scrolled into place within a region, the blanks that end a row are
// erased to its end, and each change of colours and attributes is one SGR
// sequence. The colours stay set between frames: nothing is reset at a
// frame's end. Around the grid the terminal is cleared once, in the
// margin's colour, and never drawn cell by cell.
//
// Pure: it keeps what the terminal shows, where its cursor is and which
// colours are set, as its own bytes left them.
class ScreenEncoder {
public:
    explicit ScreenEncoder(EncoderSettings settings = {});

    // The terminal is `rows` x `columns`: the next frame redraws everything.
    void resize(int rows, int columns);
    // What the terminal shows, its cursor and its colours are no longer known
    // (something else drew on it): the next frame redraws everything.
    void forget() { redraw_ = true; }
    // The bytes that show `cells`.
    std::string frame(const CellGrid& cells);

    // A cell as the terminal shows it: a glyph in an ink; a blank (' ' not
    // reversed) shows only its background.
    struct Look {
        char32_t glyph = U' ';
        Ink ink;
        bool known = false;  // false: what the terminal shows here is not known
    };
    using Looks = std::array<Look, kCellCount>;

    // The terminal as the encoder's bytes have left it.
    struct State {
        Looks shown{};
        bool penKnown = false;
        Ink pen;
        int cursorRow = -1;    // in the grid; -1: not known
        int cursorColumn = 0;  // 0-80 (80: just past the row's last cell)
        // The scroll region the terminal has, its first and last row from 1
        // in the terminal's rows; 0: the whole screen.
        int regionTop = 0;
        int regionBottom = 0;
    };

private:
    std::string encodeRows(State& state, const Looks& wanted) const;
    std::string encodeRow(State& state, const Looks& wanted, int row, bool eraseTail) const;
    std::string moveTo(State& state, const Looks& wanted, int row, int column) const;
    std::string writeCell(State& state, const Look& look, int row, int column) const;
    std::string scroll(State& state, int top, int bottom, int shift) const;
    std::string setPen(State& state, const Ink& ink) const;
    std::string cursorTo(int row, int column) const;
    bool canErase(std::int8_t background) const;

    EncoderSettings settings_;
    State state_;
    // Room for the ways a frame may be sent, kept so that a frame copies the
    // terminal's state without allocating.
    std::array<State, 2> scratch_{};
    bool redraw_ = true;
    int rows_ = kRows;
    int columns_ = kColumns;
    int top_ = 0;  // the grid's first row and column in the terminal, from 0
    int left_ = 0;
};

}  // namespace kazoot
