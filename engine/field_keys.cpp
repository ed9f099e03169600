#include "engine/field_keys.h"

#include "console/pc_keys.h"

namespace kazoot {

namespace {

constexpr int kMarkerStep = 3;   // columns from one die to the next
constexpr int kLastMarker = 13;  // 3 x 5 - 2, under die 5
constexpr int kArrowStep = 2;    // rows from one option to the next
constexpr int kLastArrow = 4;    // beside option 3
constexpr int kDice = 5;
constexpr int kOptions = 3;

// The die marker moved one die right (+1) or left (-1), stopping at dice 1 and 5.
FieldPointers stepMarker(FieldPointers p, int step) {
    p.markerOffset = static_cast<std::int16_t>(p.markerOffset + kMarkerStep * step);
    p.selectedDie = static_cast<std::int16_t>(p.selectedDie + step);
    if (p.selectedDie >= kDice) p.selectedDie = kDice;
    if (p.markerOffset >= kLastMarker) p.markerOffset = kLastMarker;
    if (p.selectedDie <= 1) p.selectedDie = 1;
    if (p.markerOffset <= 1) p.markerOffset = 1;
    return p;
}

// The option arrow moved one option down (+1) or up (-1), stopping at options 1 and 3.
FieldPointers stepArrow(FieldPointers p, int step) {
    p.optionOffset = static_cast<std::int16_t>(p.optionOffset + kArrowStep * step);
    p.selectedOption = static_cast<std::int16_t>(p.selectedOption + step);
    if (p.selectedOption <= 1) p.selectedOption = 1;
    if (p.optionOffset <= 0) p.optionOffset = 0;
    if (p.selectedOption >= kOptions) p.selectedOption = kOptions;
    if (p.optionOffset >= kLastArrow) p.optionOffset = kLastArrow;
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
