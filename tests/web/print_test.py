"""The mail-in form prints through the browser's print dialog, then the menu.

The test counts calls of window.print in place of a real dialog, and reads
the printed page under the print stylesheet: the form's 17 lines alone.
"""

import os

import browser
from browser import Keys

# The form's fixed lines; lines 10, 12 and 14 are the maker's, set when building.
FIXED_LINES = {
    1: "Last Name:                       First Name:",
    2: "",
    3: "Address:                         City:",
    5: "State:          Zip Code:        Phone:",
    8: "Mail to the following:",
    17: "SUGGESTIONS:",
}

DIALOG_STAND_IN = "window.kazootDialogs = 0; window.print = () => { window.kazootDialogs += 1; };"


class MailInForm(browser.PageTest):
    def test_print_shows_the_form_in_the_print_dialog_and_returns_to_the_menu(self):
        page = self.page
        page.run(DIALOG_STAND_IN)
        page.reach_menu()
        page.keys("3")
        page.wait_for("Press P to Print  V to View")
        page.keys("p")
        page.wait_for("Press key when printer ready.")
        self.assertEqual(page.run("return kazootDialogs"), 0)
        page.keys(Keys.ESCAPE)  # any key starts printing
        page.wait_for("Press 1, 2 or 3")
        self.assertEqual(page.run("return kazootDialogs"), 1)

        lines = page.state()["printed"].split("\n")
        self.assertEqual(lines[-1], "", "the last line ends like every other")
        lines = lines[:-1]
        self.assertEqual(len(lines), 17, lines)
        for number, text in FIXED_LINES.items():
            self.assertEqual(lines[number - 1], text, f"line {number}")
        self.assertTrue(lines[13].startswith("Phone: "), lines[13])

        page.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        try:
            visible = page.run("return document.body.innerText")
            self.assertEqual(visible.rstrip("\n"), "\n".join(lines).rstrip("\n"), "paper shows the form alone")
            font = page.run("return getComputedStyle(document.getElementById('printed-form')).fontFamily")
            self.assertIn("monospace", font)
            if os.environ.get("KAZOOT_WEB_SHOTS"):
                page.screenshot(os.path.join(os.environ["KAZOOT_WEB_SHOTS"], "printed-form.png"))
        finally:
            page.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})


if __name__ == "__main__":
    browser.main()
