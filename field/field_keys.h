#pragma once

#include <cstdint>
#include <optional>

#include "console/host.h"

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

// Judge a key of the play field (none: no key was waiting). The command
// letters count in lower case only; the arrows are judged by the key's code
// alone, so a plain capital H, P, K or M moves like Up, Down, Left or Right.
// The marker stops at dice 1 and 5, the arrow at options 1 and 3.
FieldKey judgeFieldKey(const std::optional<HostKey>& key, FieldPointers pointers);

// What a key does while "Press Q again to Quit!" is shown.
enum class QuitAnswer {
    keepAsking,  // any other key, capitals included: read and thrown away
    quit,        // "q": the game is abandoned
    playOn,      // "c": the prompt goes and play goes on
};

// Judge a key at the quit prompt.
QuitAnswer judgeQuitAnswer(const HostKey& key);

// Whether a person's key gets through during a computer player's turn: the
// quit key and the quit prompt's answers, so a person can always quit.
bool personMayPressInComputersTurn(const HostKey& key);

}  // namespace kazoot
