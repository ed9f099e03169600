#include "flow/line_editor.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "console/control_codes.h"
#include "console/pc_colors.h"
#include "console/pc_keys.h"

namespace kazoot {

namespace {

constexpr std::string_view kStepBack = "\x1d";  // code 29 printed moves the cursor one column left
constexpr int kFieldForeground = white;
constexpr int kFieldBackground = blue;

// Whether the position is one past the end of the text.
bool pastEnd(const EditorField& field) { return field.position > field.text.size(); }

// The text from the position on.
std::string rest(const EditorField& field) {
    return pastEnd(field) ? std::string{} : field.text.substr(field.position - 1);
}

// An extended key, by its scan code.
EditorKey movedByExtendedKey(EditorField field, std::uint8_t scanCode) {
    EditorKey step{.field = std::move(field)};
    EditorField& f = step.field;
    switch (scanCode) {
        case scan::right:
            if (!pastEnd(f)) ++f.position;
            break;
        case scan::left:
            if (f.position > 1) --f.position;
            break;
        case scan::del:
            if (!pastEnd(f)) {
                f.text.erase(f.position - 1, 1);
                step.echo = rest(f);
                step.blankAfter = true;
            }
            break;
        case scan::insert: f.insertMode = !f.insertMode; break;
        default: break;
    }
    return step;
}

// Backspace: remove the character before the position and close the gap.
EditorKey backspace(EditorField field) {
    EditorKey step{.field = std::move(field)};
    EditorField& f = step.field;
    if (f.position <= 1) return step;
    step.stepBack = true;
    step.echo = rest(f);
    step.blankAfter = true;
    f.text.erase(f.position - 2, 1);
    --f.position;
    return step;
}

// A typed character, overwriting or inserting at the position.
EditorKey typedCharacter(EditorField field, char ch) {
    EditorKey step{.field = std::move(field)};
    EditorField& f = step.field;
    if (f.insertMode) {
        if (f.text.size() >= f.maxLength) {
            step.beep = true;
            return step;
        }
        f.text.insert(f.position - 1, 1, ch);
        step.echo = rest(f);
        ++f.position;
        return step;
    }
    if (!pastEnd(f)) {
        f.text[f.position - 1] = ch;
    } else if (f.position > f.maxLength) {
        step.beep = true;
        return step;
    } else {
        f.text += ch;
    }
    step.echo = std::string(1, ch);
    ++f.position;
    return step;
}

}  // namespace

// One key's effect on the field.
EditorKey editorKey(EditorField field, const HostKey& key) {
    if (key.extended) return movedByExtendedKey(std::move(field), key.code);
    if (key.code == ascii::enter) return {.field = std::move(field), .done = true};
    if (key.code == 0) return {.field = std::move(field)};  // a NUL without a scan code means nothing
    if (key.code == ascii::backspace) return backspace(std::move(field));
    if (!actsWhenPrinted(key.code)) return typedCharacter(std::move(field), static_cast<char>(key.code));
    return {.field = std::move(field)};
}

// Edit one line of text in place until Return.
void editLine(Console& console, std::string& text, int maxLength) { editLine(console, text, maxLength, nullptr); }

// The same, with keys the editor leaves alone offered to `fill` first.
void editLine(Console& console, std::string& text, int maxLength, const FieldFill& fill) {
    text.clear();
    EditorField field{{}, static_cast<std::size_t>(maxLength > 0 ? maxLength : 0)};
    const int startColumn = console.cursorColumn();

    for (;;) {
        const HostKey key = console.waitForKey();
        if (fill) {
            if (std::optional<std::string> filled = fill(key)) {
                // The whole field anew, as if typed into an empty one.
                filled->resize(std::min(filled->size(), field.maxLength));
                console.setCursor(std::nullopt, startColumn);
                console.printText(*filled + std::string(field.maxLength - filled->size(), ' '), Ending::stay);
                field.text = *filled;
                field.position = std::min(field.text.size() + 1, field.maxLength + 1);
                text = field.text;
                console.setCursor(std::nullopt, startColumn + static_cast<int>(field.position) - 1);
                console.setColor(kFieldForeground, kFieldBackground);
                continue;
            }
        }
        EditorKey step = editorKey(field, key);
        if (step.done) break;
        // Draw the cell under the cursor again and stay on it.
        console.printText(pastEnd(field) ? " " : std::string(1, field.text[field.position - 1]), Ending::stay);
        console.printText(kStepBack, Ending::stay);

        if (step.stepBack) console.printText(kStepBack, Ending::stay);
        if (!step.echo.empty()) console.printText(step.echo, Ending::stay);
        if (step.blankAfter) console.printText(" ", Ending::stay);
        if (step.beep) {  // the field is full
            console.beep();
            console.explainRefusal("The field is full: " + std::to_string(field.maxLength) + " characters at most");
        }
        field = std::move(step.field);
        text = field.text;  // the caller's text follows every key

        console.setCursor(std::nullopt, startColumn + static_cast<int>(field.position) - 1);
        console.setColor(kFieldForeground, kFieldBackground);
    }

    console.setCursor(std::nullopt, startColumn);
    console.printText(text, Ending::stay);
    console.printText(std::string(field.maxLength - text.size(), ' '), Ending::lineEnd);
}

}  // namespace kazoot
