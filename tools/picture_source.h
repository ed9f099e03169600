#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"

namespace kazoot::picture {

// A picture source that cannot be read, or an image file that cannot be
// turned back into one. `line` is the source line (counted from 1), 0 when
// the fault has no line of its own.
class PictureError : public std::runtime_error {
public:
    PictureError(int line, const std::string& message)
        : std::runtime_error(line > 0 ? "line " + std::to_string(line) + ": " + message : message),
          line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// The first line of every picture source.
inline constexpr std::string_view kSourceMagic = "kazoot-picture";

// Whether a file's bytes look like a picture source rather than an image file.
bool looksLikeSource(std::string_view bytes);

// Read a picture source: a legend of colour keys, the characters layer and
// the colours layer, 25 rows of 80 cells each, and optional raw codes.
CellGrid parseSource(std::string_view text);

// Write a picture as a source a person can edit; `title` becomes its
// opening comment when not empty.
std::string writeSource(const CellGrid& cells, std::string_view title = {});

// The bytes of a full-screen image file: kind FDh, segment B800h, offset 0,
// length 4000, then the cells as character and attribute bytes.
std::vector<std::uint8_t> toImageFile(const CellGrid& cells);

// Place an image file's data on a blank screen (blanks in light grey on
// black) the way the game's loader does. A file shorter than its header or
// its announced length is refused. `partial` is set when the data do not
// cover the whole screen.
CellGrid fromImageFile(const std::vector<std::uint8_t>& bytes, bool* partial = nullptr);

// The picture's characters as 25 lines of UTF-8 glyphs; with `colour`, each
// cell also carries its colours as ANSI escapes, for a look on a terminal.
std::string printPicture(const CellGrid& cells, bool colour);

}  // namespace kazoot::picture
