#include "field/field_keys.h"

#include <algorithm>

#include "console/pc_keys.h"
#include "rules/game_state.h"

namespace kazoot {

namespace {

constexpr int kOptions = 3;

// The die marker moved one die right (+1) or left (-1), stopping at dice 1 and 5.
FieldPointers stepMarker(FieldPointers p, int step) {
    p.selectedDie = static_cast<std::int16_t>(std::clamp(p.selectedDie + step, 1, kDice));
    return p;
}

// The option arrow moved one option down (+1) or up (-1), stopping at options 1 and 3.
FieldPointers stepArrow(FieldPointers p, int step) {
    p.selectedOption = static_cast<std::int16_t>(std::clamp(p.selectedOption + step, 1, kOptions));
    return p;
}

}  // namespace

// The commands by the whole key, the arrows by its last character.
FieldKey judgeFieldKey(std::string_view key, FieldPointers pointers) {
    if (key == "q") return {FieldCommand::askQuit, pointers};
    if (key == "i") return {FieldCommand::instructions, pointers};
    if (key == "p") return {FieldCommand::points, pointers};
    if (key == "o") return {FieldCommand::odds, pointers};
    if (key == "\r") return {FieldCommand::carryOut, pointers};
    if (key == " ") return {FieldCommand::setAside, pointers};
    if (key.empty()) return {FieldCommand::none, pointers};
    switch (static_cast<std::uint8_t>(key.back())) {
        case scan::right: return {FieldCommand::moveMarker, stepMarker(pointers, +1)};
        case scan::left: return {FieldCommand::moveMarker, stepMarker(pointers, -1)};
        case scan::up: return {FieldCommand::moveArrow, stepArrow(pointers, -1)};
        case scan::down: return {FieldCommand::moveArrow, stepArrow(pointers, +1)};
        default: return {FieldCommand::none, pointers};
    }
}

// Only the lower-case "q" and "c" answer.
QuitAnswer judgeQuitAnswer(std::string_view key) {
    if (key == "q") return QuitAnswer::quit;
    if (key == "c") return QuitAnswer::playOn;
    return QuitAnswer::keepAsking;
}

}  // namespace kazoot
