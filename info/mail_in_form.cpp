#include "info/mail_in_form.h"

#include <optional>
#include <string_view>

#include "console/pc_colors.h"
#include "console/pc_keys.h"
#include "info/maker_settings.h"

namespace kazoot {

namespace {

// The maker's lines must stay within the 80 columns of the paper and the screen.
static_assert(std::string_view(makerName).size() <= 80, "KAZOOT_MAKER_NAME is longer than 80 characters");
static_assert(std::string_view(makerAddress).size() <= 80, "KAZOOT_MAKER_ADDRESS is longer than 80 characters");
static_assert(std::string_view(makerPhone).size() <= 73, "KAZOOT_MAKER_PHONE is longer than 73 characters");

// Clear, then send the form to the printer as one job.
void printForm(Console& console) {
    console.clearScreen();
    console.printText("Press key when printer ready.", Ending::lineEnd);
    console.waitForKey();
    console.clearScreen();
    for (const std::string& line : mailInFormLines(builtInMaker())) console.printerLine(line);
    console.finishPrintJob();
}

// Show the form in rows 1-17 until a key.
void viewForm(Console& console) {
    console.clearScreen();
    for (const std::string& line : mailInFormLines(builtInMaker())) console.printText(line, Ending::lineEnd);
    console.waitForKey();
}

}  // namespace

// The texts from the build's settings.
MakerTexts builtInMaker() { return {makerName, makerAddress, makerPhone}; }

// The form's 17 lines around the maker's texts.
std::array<std::string, kMailInFormLines> mailInFormLines(const MakerTexts& maker) {
    return {
        "Last Name:                       First Name:",
        "",
        "Address:                         City:",
        "",
        "State:          Zip Code:        Phone:",
        "",
        "",
        "Mail to the following:",
        "",
        std::string(maker.name),
        "",
        std::string(maker.address),
        "",
        "Phone: " + std::string(maker.phone),
        "",
        "",
        "SUGGESTIONS:",
    };
}

// Ask "print or view" until "p" or "v", then do it and return to the menu.
void showMailInForm(Console& console) {
    console.clearScreen();
    // The key is read before the prompt, so one struck ahead counts at once.
    for (std::optional<HostKey> key = console.readKey();; key = console.waitForKey()) {
        console.setColor(white, black);
        console.setCursor(10, 20);
        console.printText("Press P to Print  V to View", Ending::lineEnd);
        if (key == ordinaryKey('p')) {
            printForm(console);
            return;
        }
        if (key == ordinaryKey('v')) {
            viewForm(console);
            return;
        }
    }
}

}  // namespace kazoot
