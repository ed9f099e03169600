/*
 * Each test queues its keys on a scripted host before it calls showMailInForm, because the call
 * reads them all itself and comes back only when the form is done. The test then checks what is
 * left behind: the screen rows and colours, the keys not yet read and the print jobs. Where the
 * keys leave the form still waiting, an idle limit turns that wait into ScriptExhausted, which the
 * test expects.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/pc_colors.h"
#include "console/pc_keys.h"
#include "console/program_exit.h"
#include "hosts/scripted/scripted_host.h"
#include "info/mail_in_form.h"
#include "info/maker_settings.h"
#include "support/screen.h"

namespace kazoot {
namespace {

using test::attr;
using test::attributeAt;
using test::dumpScreen;
using test::screenText;
using test::ScriptedConsole;

// The two spaces before V count: the text is 27 characters long, the width read back from the
// screen.
const std::string kPrompt = "Press P to Print  V to View";

// The form as a person reads it, with a maker's texts of the test's own.
constexpr MakerTexts kTestMaker{"Test Maker Ltd", "9 Test Road, Testtown, TS 12345", "0123 456 789"};
const std::vector<std::string> kTestMakersForm = {
    "Last Name:                       First Name:",
    "",
    "Address:                         City:",
    "",
    "State:          Zip Code:        Phone:",
    "",
    "",
    "Mail to the following:",
    "",
    "Test Maker Ltd",
    "",
    "9 Test Road, Testtown, TS 12345",
    "",
    "Phone: 0123 456 789",
    "",
    "",
    "SUGGESTIONS:",
};

// The form the game shows and prints: the same lines with the texts the game
// was built with on lines 10, 12 and 14.
std::vector<std::string> expectedForm() {
    std::vector<std::string> form = kTestMakersForm;
    form[9] = makerName;
    form[11] = makerAddress;
    form[13] = std::string("Phone: ") + makerPhone;
    return form;
}

// A text padded to a whole row.
std::string row(std::string text) {
    // This also cuts a text longer than 80, so the result is exactly as wide as the 80 columns
    // screenText is asked for.
    text.resize(80, ' ');
    return text;
}

TEST(MailInForm, TheMakersTextsStandOnTheirLinesAndTheFieldsInTheirColumns) {
    const auto lines = mailInFormLines(kTestMaker);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), kTestMakersForm);
    // Sizes catch trailing blanks. find counts from 0, so 33 is screen column 34, and "First
    // Name:" with its 11 characters ends the line at 44.
    EXPECT_EQ(lines[0].size(), 44u);
    EXPECT_EQ(lines[0].find("First Name:"), 33u);
    EXPECT_EQ(lines[2].size(), 38u);
    EXPECT_EQ(lines[2].find("City:"), 33u);
    EXPECT_EQ(lines[4].size(), 39u);
    EXPECT_EQ(lines[4].find("Zip Code:"), 16u);
    EXPECT_EQ(lines[4].find("Phone:"), 33u);
}

TEST(MailInForm, ChoiceLoopKeepsAskingUntilLowerCasePOrV) {
    ScriptedConsole s;
    s.console.setColor(lightGrey, blue);  // as a game abandoned on the blue play field leaves it
    // Capitals are refused, so neither P nor V may print or view here.
    s.host.type("PV3");
    s.host.press(HostKey{false, ascii::enter});
    s.host.press(HostKey{false, ascii::escape});
    s.host.pressExtended(scan::up);
    s.host.pressExtended(47);  // an extended key whose code is "/" and last character not "v"
    // None of the seven keys is a choice, so the loop would wait without end; the limit stops it
    // once the keys run out.
    s.host.setIdleLimit(2.0);
    EXPECT_THROW(showMailInForm(s.console), ScriptExhausted);
    EXPECT_EQ(s.host.keysLeft(), 0u);
    EXPECT_EQ(screenText(s.console, 10, 20, 27), kPrompt) << dumpScreen(s.console);
    EXPECT_EQ(attributeAt(s.console, 10, 20), attr(white, black));
    // Read with the check above: the prompt is white on black while the cleared cells keep the old
    // colours, so the colour must change after the clearing.
    EXPECT_EQ(attributeAt(s.console, 1, 1), attr(lightGrey, blue)) << "the screen was cleared in the colours of before";
    EXPECT_EQ(screenText(s.console, 11, 1, 80), row("")) << "the prompt is printed in one place, pass after pass";
    EXPECT_TRUE(s.host.printJobs().empty());
}

TEST(MailInForm, ViewShowsTheFormInRowsOneToSeventeenUntilAKey) {
    // "x" is passed over by the choice loop, which then needs the "v" typed below; "v" is a choice
    // already.
    for (const HostKey ahead : {HostKey{false, 'x'}, HostKey{false, 'v'}}) {
        ScriptedConsole s;
        s.console.setColor(lightGrey, blue);
        // A key struck ahead is the first pass's key: "v" views at once.
        s.host.press(ahead);
        // A second "v" would close the view itself and leave two keys, the arrow and "1", instead
        // of one.
        if (ahead.code != 'v') s.host.type("v");
        s.host.pressExtended(scan::down);  // closes the view
        s.host.type("1");                  // left for the menu
        showMailInForm(s.console);
        // The view takes exactly one key to close, and an extended key counts as one.
        EXPECT_EQ(s.host.keysLeft(), 1u);
        const auto form = expectedForm();
        // The form has 17 lines, so form[r - 1] is read only up to row 17; rows 18 to 25 must be
        // blank.
        for (int r = 1; r <= 25; ++r) {
            EXPECT_EQ(screenText(s.console, r, 1, 80), row(r <= 17 ? form[r - 1] : ""))
                << "row " << r << dumpScreen(s.console);
            EXPECT_EQ(attributeAt(s.console, r, 80), attr(white, black)) << "row " << r;
        }
        EXPECT_TRUE(s.host.printJobs().empty());
        // The console began light grey on blue, so 15 on 0 shows that the form leaves its own
        // colours set when it returns.
        EXPECT_EQ(s.console.foreground(), 15);
        EXPECT_EQ(s.console.background(), 0);
    }
}

TEST(MailInForm, PrintWaitsForAnyKeyThenSendsTheFormAsOneJob) {
    ScriptedConsole s;
    s.host.type("p");
    s.host.setIdleLimit(2.0);
    // Only the choice is queued here, so the exception comes from the wait for the printer key.
    EXPECT_THROW(showMailInForm(s.console), ScriptExhausted);
    EXPECT_EQ(screenText(s.console, 1, 1, 80), row("Press key when printer ready.")) << dumpScreen(s.console);
    EXPECT_EQ(screenText(s.console, 10, 1, 80), row("")) << "the prompt is gone";
    EXPECT_TRUE(s.host.printed().empty()) << "nothing is printed before the key";

    ScriptedConsole t;
    t.host.type("p");
    t.host.press(HostKey{false, ascii::escape});  // Escape is a key like any other here
    showMailInForm(t.console);
    std::string bytes;
    // Blank lines are sent as a bare CR LF. The expected bytes allow for no wrapping, which
    // printerLine starts at 80 characters.
    for (const std::string& line : expectedForm()) bytes += line + "\r\n";
    ASSERT_EQ(t.host.printJobs().size(), 1u);
    EXPECT_EQ(t.host.printJobs()[0], bytes);
    EXPECT_EQ(t.host.printed(), bytes) << "no page feed or anything else after the form";
    EXPECT_EQ(screenText(t.console, 1, 1, 80), row("")) << "the screen is cleared before printing";
}

TEST(MailInForm, VisitingAgainBehavesTheSame) {
    ScriptedConsole s;
    // Two visits' keys: "px" prints, "vx" views. With the later "px" that makes three visits but
    // two jobs, as a view prints nothing.
    s.host.type("pxvx");
    showMailInForm(s.console);
    showMailInForm(s.console);
    s.host.type("px");
    showMailInForm(s.console);
    ASSERT_EQ(s.host.printJobs().size(), 2u);
    EXPECT_EQ(s.host.printJobs()[0], s.host.printJobs()[1]);
}

TEST(MailInForm, EachPrinterFailureEndsTheGameWithItsReport) {
    struct Case {
        PrinterStatus status;
        const char* report;
    };
    const Case cases[] = {
        {PrinterStatus::unavailable, "Device unavailable"}, {PrinterStatus::timeout, "Device timeout"},
        {PrinterStatus::outOfPaper, "Out of paper"},        {PrinterStatus::fault, "Device fault"},
        {PrinterStatus::ioError, "Device I/O error"},
    };
    for (const Case& c : cases) {
        ScriptedConsole s;
        s.host.failPrinter(c.status);
        s.host.type("p ");                         // choose, and the printer is ready
        s.host.pressAt(5.0, HostKey{false, 'x'});  // the report's key, after its pause
        // Stays -1 if no ProgramExit is thrown, so a normal return fails the check for 1.
        int status = -1;
        try {
            showMailInForm(s.console);
        } catch (const ProgramExit& exit) {
            status = exit.status;
            EXPECT_FALSE(exit.message.empty()) << c.report;
        }
        EXPECT_EQ(status, 1) << c.report;
        // The comparison stops at the report's own length, so what follows "address " is left
        // unchecked.
        const std::string report = std::string(c.report) + " in module KAZOOT   at address ";
        EXPECT_EQ(screenText(s.console, 2, 1, static_cast<int>(report.size())), report) << dumpScreen(s.console);
        EXPECT_TRUE(s.host.printJobs().empty()) << c.report;
    }
}

}  // namespace
}  // namespace kazoot
