#include <gtest/gtest.h>

#include "support/screen.h"

namespace kazoot {
namespace {

using test::ScriptedConsole;
using test::screenText;

TEST(Printing, EightyCharactersThenLineEndAdvanceOneRow) {
    ScriptedConsole s;
    s.console.clearScreen();
    s.console.printText(std::string(80, 'x'), Ending::stay);
    EXPECT_EQ(s.console.rawCursorColumn(), 81);
    s.console.printText("", Ending::lineEnd);
    EXPECT_EQ(s.console.cursorRow(), 2);
    EXPECT_EQ(s.console.cursorColumn(), 1);
}

}  // namespace
}  // namespace kazoot
