#include "hosts/terminal/terminal_style.h"

#include <array>
#include <string_view>

#include "console/cp437.h"
#include "console/raster.h"

namespace kazoot {

namespace {

// The PC's colour order (black, blue, green, cyan, red, magenta, brown, grey)
// against the terminal's (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::array<short, 8> kCursesOrder = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kGrey = 7;   // the PC's default foreground
constexpr int kBlack = 0;  // and background

// The six levels of each primary in the 256-colour cube (colours 16-231).
constexpr std::array<int, 6> kCubeLevels = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};

// The grey of ramp entry 232 + n.
int rampGrey(int n) { return 8 + 10 * n; }

// Squared distance between two colours.
int distance(Rgb a, int r, int g, int b) {
    const int dr = a.r - r;
    const int dg = a.g - g;
    const int db = a.b - b;
    return dr * dr + dg * dg + db * db;
}

// Whether a COLORTERM value announces 24-bit colour.
bool announcesDirect(const char* colorTerm) {
    if (colorTerm == nullptr) return false;
    const std::string_view value(colorTerm);
    return value == "truecolor" || value == "24bit";
}

}  // namespace

// The colour mode a terminal with these capabilities gets.
ColorMode chooseColorMode(const ColorCapabilities& capabilities) {
    if (capabilities.noColor != nullptr && *capabilities.noColor != '\0') return ColorMode::monochrome;
    if (capabilities.colors < 8) return ColorMode::monochrome;
    if (capabilities.terminalColors) return capabilities.colors >= 16 ? ColorMode::sixteen : ColorMode::eight;
    if (capabilities.directFlag || announcesDirect(capabilities.colorTerm)) return ColorMode::direct;
    if (capabilities.colors >= 256) return ColorMode::cube256;
    if (capabilities.colors >= 16) return ColorMode::sixteen;
    return ColorMode::eight;
}

// The ink a PC attribute byte is drawn with in the mode.
CellInk cellInk(std::uint8_t attribute, ColorMode mode) {
    const int foreground = attribute & 0x0F;         // bits 0-3
    const int background = (attribute >> 4) & 0x07;  // bits 4-6
    CellInk cell;
    cell.ink.blink = (attribute & 0x80) != 0;  // bit 7
    switch (mode) {
        case ColorMode::direct:
        case ColorMode::cube256:
            cell.ink.foreground = static_cast<std::int8_t>(foreground);
            cell.ink.background = static_cast<std::int8_t>(background);
            break;
        case ColorMode::sixteen:
        case ColorMode::eight: {
            // The theme's own background stands for black, and its own
            // foreground for grey on it, as the terminal shows its text.
            const int shown = mode == ColorMode::eight ? foreground & 7 : foreground;
            const bool defaultForeground = shown == kGrey && background == kBlack;
            if (!defaultForeground) cell.ink.foreground = static_cast<std::int8_t>(shown);
            if (background != kBlack) cell.ink.background = static_cast<std::int8_t>(background);
            cell.ink.bold = mode == ColorMode::eight && (foreground & 8) != 0;
            break;
        }
        case ColorMode::monochrome:
            cell.ink.bold = (foreground & 8) != 0;
            cell.ink.reverse = background != 0;
            cell.blank = foreground == background;
            break;
    }
    return cell;
}

// The ink of the terminal around the game's screen.
Ink marginInk(ColorMode mode) {
    Ink ink;
    if (mode == ColorMode::direct || mode == ColorMode::cube256) {
        ink.foreground = kGrey;
        ink.background = kBlack;
    }
    return ink;
}

// The SGR parameters that set one colour.
std::string colorParameters(std::int8_t color, bool background, ColorMode mode) {
    if (color == Ink::kDefaultColor) return background ? "49" : "39";
    const Rgb rgb = kVgaPalette[static_cast<std::size_t>(color & 15)];
    switch (mode) {
        case ColorMode::direct:
            return std::string(background ? "48;2;" : "38;2;") + std::to_string(rgb.r) + ';' + std::to_string(rgb.g) +
                   ';' + std::to_string(rgb.b);
        case ColorMode::cube256:
            return std::string(background ? "48;5;" : "38;5;") + std::to_string(cube256Color(color));
        case ColorMode::sixteen:
        case ColorMode::eight:
        case ColorMode::monochrome: {
            const int terminal = cursesColor(color & (mode == ColorMode::sixteen ? 15 : 7));
            if (terminal < 8) return std::to_string((background ? 40 : 30) + terminal);
            return std::to_string((background ? 100 : 90) + terminal - 8);  // the bright set
        }
    }
    return {};
}

// The one SGR sequence that turns `from` into `to`.
std::string sgrBetween(const Ink* from, const Ink& to, ColorMode mode) {
    if (from != nullptr && *from == to) return {};
    const auto join = [](std::string& parameters, const std::string& part) {
        if (!parameters.empty()) parameters += ';';
        parameters += part;
    };
    // Everything from a reset.
    std::string whole = "0";
    if (to.bold) join(whole, "1");
    if (to.blink) join(whole, "5");
    if (to.reverse) join(whole, "7");
    if (to.foreground != Ink::kDefaultColor) join(whole, colorParameters(to.foreground, false, mode));
    if (to.background != Ink::kDefaultColor) join(whole, colorParameters(to.background, true, mode));
    if (from == nullptr) return "\033[" + whole + "m";
    // Only what changes.
    std::string change;
    if (from->bold != to.bold) join(change, to.bold ? "1" : "22");
    if (from->blink != to.blink) join(change, to.blink ? "5" : "25");
    if (from->reverse != to.reverse) join(change, to.reverse ? "7" : "27");
    if (from->foreground != to.foreground) join(change, colorParameters(to.foreground, false, mode));
    if (from->background != to.background) join(change, colorParameters(to.background, true, mode));
    return "\033[" + (change.size() < whole.size() ? change : whole) + "m";
}

// The colour among 16-255 nearest to a VGA colour.
int cube256Color(int pcColor) {
    const Rgb want = kVgaPalette[static_cast<std::size_t>(pcColor & 15)];
    int best = 16;
    int bestDistance = distance(want, 0, 0, 0);
    for (int index = 16; index < 256; ++index) {
        int r = 0, g = 0, b = 0;
        if (index < 232) {
            const int cube = index - 16;
            r = kCubeLevels[static_cast<std::size_t>(cube / 36)];
            g = kCubeLevels[static_cast<std::size_t>(cube / 6 % 6)];
            b = kCubeLevels[static_cast<std::size_t>(cube % 6)];
        } else {
            r = g = b = rampGrey(index - 232);
        }
        if (const int d = distance(want, r, g, b); d < bestDistance) {
            best = index;
            bestDistance = d;
        }
    }
    return best;
}

// The curses colour number of PC colour 0-15 on a 16-colour terminal.
short cursesColor(int pcColor) {
    const short bright = (pcColor & 8) != 0 ? 8 : 0;  // 8-15 are the bright set
    return static_cast<short>(kCursesOrder[static_cast<std::size_t>(pcColor & 7)] + bright);
}

// The wide character a code page 437 code is drawn with.
wchar_t cellGlyph(std::uint8_t code) {
    const char32_t glyph = cp437ToUnicode(code);
    // C0 and C1 control characters and DEL would act on the terminal instead
    // of showing: never send one.
    if (glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) return L' ';
    return static_cast<wchar_t>(glyph);
}

}  // namespace kazoot
