#include "flow/line_editor.h"

#include <string_view>

namespace kazoot {

namespace {

constexpr std::string_view kReturn = "\r";  // the key that ends the field
constexpr char kBackspace = 8;
constexpr std::string_view kStepBack = "\x1d";  // code 29 printed moves the cursor one column left
// Scan codes of the PC keyboard's extended keys that the editor knows.
constexpr char kRightArrow = 77;
constexpr char kLeftArrow = 75;
constexpr char kInsertKey = 82;
constexpr char kDeleteKey = 83;
constexpr int kFieldForeground = 15;  // bright white
constexpr int kFieldBackground = 1;   // on blue

// Wait for a key: read keys until one is there.
std::string nextKey(Console& console) {
    for (;;) {
        std::string key = console.readKey();
        if (!key.empty()) return key;
    }
}

// Whether printing a code moves the cursor, beeps or clears instead of
// showing one glyph in one cell (bell, tab, line ends, home, form feed and the
// four cursor moves). Such a character would scramble the field and every
// screen that prints the name later, so the editor does not take it.
bool actsWhenPrinted(unsigned char code) {
    return code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
}

// The editor's working values for one call.
struct Field {
    std::string& text;
    std::size_t maxLength;
    std::size_t position = 1;  // 1-based index at which the next key acts
    bool insertMode = false;

    bool pastEnd() const { return position > text.size(); }
    // The text from the position on.
    std::string rest() const { return pastEnd() ? std::string{} : text.substr(position - 1); }
};

// Act on an extended key by its scan code.
void extendedKey(Console& console, Field& field, char scanCode) {
    switch (scanCode) {
        case kRightArrow:
            if (!field.pastEnd()) ++field.position;
            break;
        case kLeftArrow:
            if (field.position > 1) --field.position;
            break;
        case kDeleteKey:
            if (!field.pastEnd()) {
                field.text.erase(field.position - 1, 1);
                console.printText(field.rest(), Ending::stay);
                console.printText(" ", Ending::stay);
            }
            break;
        case kInsertKey: field.insertMode = !field.insertMode; break;
        default: break;
    }
}

// Backspace: remove the character before the position and close the gap.
void backspace(Console& console, Field& field) {
    if (field.position <= 1) return;
    console.printText(kStepBack, Ending::stay);
    console.printText(field.rest(), Ending::stay);
    console.printText(" ", Ending::stay);
    field.text.erase(field.position - 2, 1);
    --field.position;
}

// A typed character, overwriting or inserting at the position.
void typedCharacter(Console& console, Field& field, char ch) {
    if (field.insertMode) {
        if (field.text.size() >= field.maxLength) {
            console.beep();
            return;
        }
        field.text.insert(field.position - 1, 1, ch);
        console.printText(field.rest(), Ending::stay);
        ++field.position;
        return;
    }
    if (!field.pastEnd()) {
        field.text[field.position - 1] = ch;
    } else if (field.position > field.maxLength) {
        console.beep();
        return;
    } else {
        field.text += ch;
    }
    console.printText(std::string(1, ch), Ending::stay);
    ++field.position;
}

}  // namespace

// Edit one line of text in place until Return.
void editLine(Console& console, std::string& text, int maxLength) {
    text.clear();
    Field field{text, static_cast<std::size_t>(maxLength > 0 ? maxLength : 0)};
    const int startColumn = console.cursorColumn();

    for (std::string key = nextKey(console); key != kReturn; key = nextKey(console)) {
        // Draw the cell under the cursor again and stay on it.
        console.printText(field.pastEnd() ? " " : std::string(1, text[field.position - 1]), Ending::stay);
        console.printText(kStepBack, Ending::stay);

        if (key[0] == '\0') {
            // An extended key; a lone NUL without a scan code means nothing.
            if (key.size() > 1) extendedKey(console, field, key[1]);
        } else if (key.size() == 1 && key[0] == kBackspace) {
            backspace(console, field);
        } else if (key.size() == 1 && !actsWhenPrinted(static_cast<unsigned char>(key[0]))) {
            typedCharacter(console, field, key[0]);
        }

        console.setCursor(std::nullopt, startColumn + static_cast<int>(field.position) - 1);
        console.setColor(kFieldForeground, kFieldBackground);
    }

    console.setCursor(std::nullopt, startColumn);
    console.printText(text, Ending::stay);
    console.printText(std::string(field.maxLength - text.size(), ' '), Ending::lineEnd);
}

}  // namespace kazoot
