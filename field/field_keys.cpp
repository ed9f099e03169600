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

// The commands by the whole key, the arrows by its code.
FieldKey judgeFieldKey(const std::optional<HostKey>& key, FieldPointers pointers) {
    if (!key) return {FieldCommand::none, pointers};
    if (key == ordinaryKey('q')) return {FieldCommand::askQuit, pointers};
    if (key == ordinaryKey('i')) return {FieldCommand::instructions, pointers};
    if (key == ordinaryKey('p')) return {FieldCommand::points, pointers};
    if (key == ordinaryKey('o')) return {FieldCommand::odds, pointers};
    if (key == ordinaryKey(ascii::enter)) return {FieldCommand::carryOut, pointers};
    if (key == ordinaryKey(' ')) return {FieldCommand::setAside, pointers};
    switch (key->code) {
        case scan::right: return {FieldCommand::moveMarker, stepMarker(pointers, +1)};
        case scan::left: return {FieldCommand::moveMarker, stepMarker(pointers, -1)};
        case scan::up: return {FieldCommand::moveArrow, stepArrow(pointers, -1)};
        case scan::down: return {FieldCommand::moveArrow, stepArrow(pointers, +1)};
        default: return {FieldCommand::none, pointers};
    }
}

// Only the lower-case "q" and "c" answer.
QuitAnswer judgeQuitAnswer(const HostKey& key) {
    if (key == ordinaryKey('q')) return QuitAnswer::quit;
    if (key == ordinaryKey('c')) return QuitAnswer::playOn;
    return QuitAnswer::keepAsking;
}

// "q" asks, "q" or "c" answers.
bool personMayPressInComputersTurn(const HostKey& key) { return judgeQuitAnswer(key) != QuitAnswer::keepAsking; }

}  // namespace kazoot
