/*
 * Checks how a key press becomes a command on the play field and an answer at the quit prompt.
 * Both are tested as plain calls with tables of cases, without a screen or a running game:
 * judgeFieldKey takes a key and the current pointers and returns a command with the new pointers,
 * while judgeQuitAnswer sees the key alone. The last check ties personMayPressInComputersTurn to
 * the quit answers, so the two have to be changed together. The PrintTo functions make failure
 * messages readable.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/host.h"
#include "console/pc_keys.h"
#include "field/field_keys.h"
#include "support/keys.h"

namespace kazoot {

// Commands and answers by name in failure messages.
void PrintTo(FieldCommand command, std::ostream* out) {
    // The enum value is used as the index, so the names must stand in the order of the
    // FieldCommand enumerators, and a new command needs its name at the same position. GoogleTest
    // finds PrintTo through the namespace of the argument's type, so these functions stay outside
    // the unnamed namespace below.
    constexpr const char* names[] = {"none",     "askQuit",    "instructions", "points",  "odds",
                                     "carryOut", "moveMarker", "moveArrow",    "setAside"};
    *out << names[static_cast<int>(command)];
}
void PrintTo(QuitAnswer answer, std::ostream* out) {
    // Indexed by the enum value as well, so the order has to follow QuitAnswer.
    constexpr const char* names[] = {"keepAsking", "quit", "playOn"};
    *out << names[static_cast<int>(answer)];
}
void PrintTo(const FieldPointers& p, std::ostream* out) {
    *out << "die " << p.selectedDie << ", option " << p.selectedOption;
}

namespace {

// The marker on `die` and the arrow on `option`, as the game keeps them.
FieldPointers at(int die, int option) { return {static_cast<std::int16_t>(die), static_cast<std::int16_t>(option)}; }

// A pointer already at its end stays there, but the command is still moveMarker or moveArrow, so a
// caller cannot take the command as proof that something moved.
TEST(FieldKeys, EachKeyHasItsCommandAndMovesThePointersWithinTheirEnds) {
    struct Case {
        const char* name;
        // An empty optional stands for no key waiting, and has to give no command and leave the
        // pointers alone.
        std::optional<HostKey> key;
        FieldPointers before;
        FieldCommand command;
        FieldPointers after;
    };
    // The capitals M, K, H and P have the character codes 77, 75, 72 and 80, which are also the
    // scan codes of Right, Left, Up and Down, and they act as those arrows. It does not work the
    // other way round: an extended key with the code of q does nothing. Case matters too, as p
    // shows the points while P moves the arrow down.
    const Case cases[] = {
        {"no key", std::nullopt, at(2, 2), FieldCommand::none, at(2, 2)},
        {"q asks", ordinaryKey('q'), at(2, 2), FieldCommand::askQuit, at(2, 2)},
        {"i: the rules", ordinaryKey('i'), at(2, 2), FieldCommand::instructions, at(2, 2)},
        {"p: the points", ordinaryKey('p'), at(2, 2), FieldCommand::points, at(2, 2)},
        {"o: the odds", ordinaryKey('o'), at(2, 2), FieldCommand::odds, at(2, 2)},
        {"Return", ordinaryKey(ascii::enter), at(2, 2), FieldCommand::carryOut, at(2, 2)},
        {"Space", ordinaryKey(' '), at(2, 2), FieldCommand::setAside, at(2, 2)},
        {"capital Q", ordinaryKey('Q'), at(2, 2), FieldCommand::none, at(2, 2)},
        {"capital I", ordinaryKey('I'), at(2, 2), FieldCommand::none, at(2, 2)},
        {"capital O", ordinaryKey('O'), at(2, 2), FieldCommand::none, at(2, 2)},
        {"c outside the prompt", ordinaryKey('c'), at(2, 2), FieldCommand::none, at(2, 2)},
        {"Escape", ordinaryKey(ascii::escape), at(2, 2), FieldCommand::none, at(2, 2)},
        {"an extended key with the code of q", extendedKey('q'), at(2, 2), FieldCommand::none, at(2, 2)},
        {"Right", extendedKey(scan::right), at(2, 2), FieldCommand::moveMarker, at(3, 2)},
        {"Left", extendedKey(scan::left), at(2, 2), FieldCommand::moveMarker, at(1, 2)},
        {"Up", extendedKey(scan::up), at(2, 2), FieldCommand::moveArrow, at(2, 1)},
        {"Down", extendedKey(scan::down), at(2, 2), FieldCommand::moveArrow, at(2, 3)},
        {"capital M is Right", ordinaryKey('M'), at(4, 1), FieldCommand::moveMarker, at(5, 1)},
        {"capital K is Left", ordinaryKey('K'), at(4, 1), FieldCommand::moveMarker, at(3, 1)},
        {"capital H is Up", ordinaryKey('H'), at(1, 3), FieldCommand::moveArrow, at(1, 2)},
        {"capital P is Down", ordinaryKey('P'), at(1, 1), FieldCommand::moveArrow, at(1, 2)},
        {"lower-case m is nothing", ordinaryKey('m'), at(2, 2), FieldCommand::none, at(2, 2)},
        {"Right stops at die 5", extendedKey(scan::right), at(5, 1), FieldCommand::moveMarker, at(5, 1)},
        {"Left stops at die 1", extendedKey(scan::left), at(1, 1), FieldCommand::moveMarker, at(1, 1)},
        {"Up stops at option 1", extendedKey(scan::up), at(1, 1), FieldCommand::moveArrow, at(1, 1)},
        {"Down stops at option 3", extendedKey(scan::down), at(1, 3), FieldCommand::moveArrow, at(1, 3)},
        {"other extended keys", extendedKey(scan::home), at(2, 2), FieldCommand::none, at(2, 2)},
    };
    for (const Case& c : cases) {
        const FieldKey key = judgeFieldKey(c.key, c.before);
        // Command and pointers are checked for each key, so a key without a command must not shift
        // a pointer either.
        EXPECT_EQ(key.command, c.command) << c.name;
        EXPECT_EQ(key.pointers, c.after) << c.name;
    }
}

// The quit prompt's answers are the only keys of a person that reach the
// game during a computer player's turn, so a person can always quit.
TEST(FieldKeys, OnlyLowerCaseQAndCAnswerTheQuitPromptAndGetThroughAComputersTurn) {
    struct Case {
        HostKey key;
        QuitAnswer answer;
    };
    // Capitals, Return, Escape and extended keys with the codes of q and c all leave the prompt
    // open.
    const Case cases[] = {
        {ordinaryKey('q'), QuitAnswer::quit},
        {ordinaryKey('c'), QuitAnswer::playOn},
        {ordinaryKey('Q'), QuitAnswer::keepAsking},
        {ordinaryKey('C'), QuitAnswer::keepAsking},
        {ordinaryKey('x'), QuitAnswer::keepAsking},
        {ordinaryKey(ascii::enter), QuitAnswer::keepAsking},
        {ordinaryKey(ascii::escape), QuitAnswer::keepAsking},
        {extendedKey('q'), QuitAnswer::keepAsking},
        {extendedKey('c'), QuitAnswer::keepAsking},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judgeQuitAnswer(c.key), c.answer) << c.key;
        // A key may pass during a computer's turn exactly when it settles the prompt. A new answer
        // key must therefore be let through as well, or this line fails.
        EXPECT_EQ(personMayPressInComputersTurn(c.key), c.answer != QuitAnswer::keepAsking) << c.key;
    }
}

}  // namespace
}  // namespace kazoot
