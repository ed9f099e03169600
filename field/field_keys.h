#pragma once

#include <cstdint>
#include <string_view>

namespace kazoot {

// What a key does on the play field.
enum class FieldCommand {
    none,          // means nothing here: read and thrown away
    askQuit,       // "q": ask whether to quit
    instructions,  // "i": the rules in the "Help Menu" window
    points,        // "p": the points table
    odds,          // "o": the odds table
    carryOut,      // Return: carry out the selected option
    moveMarker,    // Right or Left: the die marker one die along
    moveArrow,     // Up or Down: the option arrow one option along
    setAside,      // Space: set the die under the marker aside
};

// Where the die marker and the option arrow stand (the fields of GameState).
struct FieldPointers {
    std::int16_t selectedDie = 1;     // 1-5
    std::int16_t selectedOption = 1;  // 1 roll, 2 pass, 3 pick up all five and roll

    friend bool operator==(const FieldPointers&, const FieldPointers&) = default;
};

// A key's command and where the marker and the arrow stand after it.
struct FieldKey {
    FieldCommand command = FieldCommand::none;
    FieldPointers pointers;

    friend bool operator==(const FieldKey&, const FieldKey&) = default;
};

// Judge a key string of the play field. The command letters count in lower
// case only; the arrows are judged by the last character of the key, so a
// plain capital H, P, K or M moves like Up, Down, Left or Right. The marker
// stops at dice 1 and 5, the arrow at options 1 and 3.
FieldKey judgeFieldKey(std::string_view key, FieldPointers pointers);

// What a key does while "Press Q again to Quit!" is shown.
enum class QuitAnswer {
    keepAsking,  // any other key, capitals included: read and thrown away
    quit,        // "q": the game is abandoned
    playOn,      // "c": the prompt goes and play goes on
};

// Judge a key string at the quit prompt.
QuitAnswer judgeQuitAnswer(std::string_view key);

}  // namespace kazoot
