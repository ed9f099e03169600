#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace kazoot {

// The text of the one-line editor and where the next key acts.
struct EditorField {
    std::string text{};
    std::size_t maxLength = 0;
    std::size_t position = 1;  // 1-based index into the text; one past its end to append
    bool insertMode = false;   // the editor starts in overwrite mode

    friend bool operator==(const EditorField&, const EditorField&) = default;
};

// What a key does to the field, and what the editor shows for it: at the
// cursor it steps one column back, prints `echo` and then a blank, each only
// where asked, or it beeps.
struct EditorKey {
    EditorField field;        // the field after the key
    bool done = false;        // Return: the text is complete
    bool stepBack = false;    // Backspace: the cursor one column left first
    std::string echo{};       // the characters to print from the cursor
    bool blankAfter = false;  // a blank over the cell the text moved out of
    bool beep = false;        // a character that does not fit is refused

    friend bool operator==(const EditorKey&, const EditorKey&) = default;
};

// Judge a key in the editor: the arrows move (Right at most one past
// the end), Insert switches between overwriting and inserting, Delete and
// Backspace remove and close the gap, a typed character overwrites or
// inserts; extended keys count by their scan code, so a capital H, K, M or P
// is a letter here. Codes that act when printed (bell, tab, the line ends,
// home, form feed and the cursor moves) would scramble the field and every
// screen that prints the text later, so they are not taken.
EditorKey editorKey(EditorField field, const HostKey& key);

// The one-line editor of player entry. The caller places the cursor where the
// field starts and sets its colours. The text starts empty and may grow to
// `maxLength` characters, edited by the keys as `editorKey` judges them.
// Return ends it: the field is drawn again, blanks to its full width, and the
// cursor goes to column 1 of the next row.
void editLine(Console& console, std::string& text, int maxLength);

// A key the editor would otherwise ignore turned into a whole new text for
// the field (nothing: the editor judges the key as usual).
using FieldFill = std::function<std::optional<std::string>(const HostKey& key)>;

// editLine, where `fill` may first take a key and replace the field with the
// text it gives, drawn as if typed (player entry's computer seats).
void editLine(Console& console, std::string& text, int maxLength, const FieldFill& fill);

}  // namespace kazoot
