/*
 * Text goes through the console's printerLine and finishPrintJob, and the tests compare the bytes
 * that reach the scripted printer, or the exit and screen report when the job is refused.
 */
#include <string>

#include <gtest/gtest.h>

#include "console/program_exit.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using test::dumpScreen;
using test::screenText;
using test::ScriptedConsole;

// The line end goes in as soon as the 80th character is out, without waiting for an 81st. So 80
// characters give two line ends in a row, and 160 give three in all.
TEST(PrinterLine, WrapsAfterEightyCharactersAndEndsEveryLineWithCrLf) {
    struct Case {
        const char* name;
        std::string text;
        std::string bytes;
    };
    const std::string a80(80, 'a');
    const Case cases[] = {
        {"empty line", "", "\r\n"},
        {"79 characters", std::string(79, 'a'), std::string(79, 'a') + "\r\n"},
        {"80 characters: the wrap's line end, then the line's own", a80, a80 + "\r\n\r\n"},
        {"85 characters", a80 + "bbbbb", a80 + "\r\nbbbbb\r\n"},
        {"160 characters", a80 + a80, a80 + "\r\n" + a80 + "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        ScriptedConsole s;
        s.console.printerLine(c.text);
        s.console.finishPrintJob();
        EXPECT_EQ(s.host.printed(), c.bytes) << c.name;
    }
}

// The spooler takes the job only when it is handed over whole, so that is
// where most of its failures come to light.
TEST(PrinterLine, JobRefusedWhenHandedOverEndsTheGameWithTheReport) {
    ScriptedConsole s;
    s.console.clearScreen();
    s.console.printerLine("Last Name:");
    // Set only after printerLine has run, so the failure can come from the handover alone; a throw
    // from printerLine would escape the try below.
    s.host.failPrinter(PrinterStatus::ioError);
    s.host.pressAt(5.0, HostKey{false, 'x'});
    int status = -1;
    try {
        s.console.finishPrintJob();
    } catch (const ProgramExit& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 1);
    // "Device I/O error" is 16 characters long; the rest of row 2 is not checked.
    EXPECT_EQ(screenText(s.console, 2, 1, 16), "Device I/O error") << dumpScreen(s.console);
    EXPECT_TRUE(s.host.printJobs().empty());
}

}  // namespace
}  // namespace kazoot
