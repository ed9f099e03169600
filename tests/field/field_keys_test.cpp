#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/host.h"
#include "console/pc_keys.h"
#include "field/field_keys.h"

namespace kazoot {

// Commands and answers by name in failure messages.
void PrintTo(FieldCommand command, std::ostream* out) {
    constexpr const char* names[] = {"none",     "askQuit",    "instructions", "points",  "odds",
                                     "carryOut", "moveMarker", "moveArrow",    "setAside"};
    *out << names[static_cast<int>(command)];
}
void PrintTo(QuitAnswer answer, std::ostream* out) {
    constexpr const char* names[] = {"keepAsking", "quit", "playOn"};
    *out << names[static_cast<int>(answer)];
}
void PrintTo(const FieldPointers& p, std::ostream* out) {
    *out << "die " << p.selectedDie << ", option " << p.selectedOption;
}

namespace {

// The marker on `die` and the arrow on `option`, as the game keeps them.
FieldPointers at(int die, int option) { return {static_cast<std::int16_t>(die), static_cast<std::int16_t>(option)}; }

std::string extended(std::uint8_t code) { return HostKey{true, code}.keyString(); }

TEST(FieldKeys, EachKeyHasItsCommandAndMovesThePointersWithinTheirEnds) {
    struct Case {
        const char* name;
        std::string key;
        FieldPointers before;
        FieldCommand command;
        FieldPointers after;
    };
    const Case cases[] = {
        {"no key", "", at(2, 2), FieldCommand::none, at(2, 2)},
        {"q asks", "q", at(2, 2), FieldCommand::askQuit, at(2, 2)},
        {"i: the rules", "i", at(2, 2), FieldCommand::instructions, at(2, 2)},
        {"p: the points", "p", at(2, 2), FieldCommand::points, at(2, 2)},
        {"o: the odds", "o", at(2, 2), FieldCommand::odds, at(2, 2)},
        {"Return", "\r", at(2, 2), FieldCommand::carryOut, at(2, 2)},
        {"Space", " ", at(2, 2), FieldCommand::setAside, at(2, 2)},
        {"capital Q", "Q", at(2, 2), FieldCommand::none, at(2, 2)},
        {"capital I", "I", at(2, 2), FieldCommand::none, at(2, 2)},
        {"capital O", "O", at(2, 2), FieldCommand::none, at(2, 2)},
        {"c outside the prompt", "c", at(2, 2), FieldCommand::none, at(2, 2)},
        {"Escape", "\x1b", at(2, 2), FieldCommand::none, at(2, 2)},
        {"an extended key with the code of q", extended('q'), at(2, 2), FieldCommand::none, at(2, 2)},
        {"Right", extended(scan::right), at(2, 2), FieldCommand::moveMarker, at(3, 2)},
        {"Left", extended(scan::left), at(2, 2), FieldCommand::moveMarker, at(1, 2)},
        {"Up", extended(scan::up), at(2, 2), FieldCommand::moveArrow, at(2, 1)},
        {"Down", extended(scan::down), at(2, 2), FieldCommand::moveArrow, at(2, 3)},
        {"capital M is Right", "M", at(4, 1), FieldCommand::moveMarker, at(5, 1)},
        {"capital K is Left", "K", at(4, 1), FieldCommand::moveMarker, at(3, 1)},
        {"capital H is Up", "H", at(1, 3), FieldCommand::moveArrow, at(1, 2)},
        {"capital P is Down", "P", at(1, 1), FieldCommand::moveArrow, at(1, 2)},
        {"lower-case m is nothing", "m", at(2, 2), FieldCommand::none, at(2, 2)},
        {"Right stops at die 5", extended(scan::right), at(5, 1), FieldCommand::moveMarker, at(5, 1)},
        {"Left stops at die 1", extended(scan::left), at(1, 1), FieldCommand::moveMarker, at(1, 1)},
        {"Up stops at option 1", extended(scan::up), at(1, 1), FieldCommand::moveArrow, at(1, 1)},
        {"Down stops at option 3", extended(scan::down), at(1, 3), FieldCommand::moveArrow, at(1, 3)},
        {"other extended keys", extended(scan::home), at(2, 2), FieldCommand::none, at(2, 2)},
    };
    for (const Case& c : cases) {
        const FieldKey key = judgeFieldKey(c.key, c.before);
        EXPECT_EQ(key.command, c.command) << c.name;
        EXPECT_EQ(key.pointers, c.after) << c.name;
    }
}

TEST(FieldKeys, OnlyLowerCaseQAndCAnswerTheQuitPrompt) {
    struct Case {
        std::string key;
        QuitAnswer answer;
    };
    const Case cases[] = {
        {"q", QuitAnswer::quit},
        {"c", QuitAnswer::playOn},
        {"Q", QuitAnswer::keepAsking},
        {"C", QuitAnswer::keepAsking},
        {"", QuitAnswer::keepAsking},
        {"x", QuitAnswer::keepAsking},
        {"\r", QuitAnswer::keepAsking},
        {"\x1b", QuitAnswer::keepAsking},
        {extended('q'), QuitAnswer::keepAsking},
        {extended('c'), QuitAnswer::keepAsking},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judgeQuitAnswer(c.key), c.answer) << "key \"" << c.key << "\"";
    }
}

}  // namespace
}  // namespace kazoot
