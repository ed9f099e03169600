"""The README's pictures of the page: a 390 x 844 phone at density 3 in
Chromium's mobile emulation, upright and on its side, and a 1366 x 768
desktop, each at the play field after the first roll, reached by touch alone
(on the desktop, by the same touches with the touch keys then put away).

    python3 tests/web/page_pictures.py SITE_FOLDER OUTPUT_FOLDER
"""

import os
import sys

import browser

# (file, CSS width, CSS height, density, a phone)
SHOTS = [
    ("page_phone_portrait.png", 390, 844, 3, True),
    ("page_phone_landscape.png", 844, 390, 3, True),
    ("page_desktop.png", 1366, 768, 1, False),
]


def play_to_the_first_roll(page):
    page.wait_for("Press any key to begin")
    page.wait_still()
    page.tap("#screen")
    page.wait_for("Press Return to see the credits.")
    page.tap_key("space")
    page.wait_for("Press any key to continue")
    page.wait_still()
    page.tap("#screen")
    page.wait_for("Press 1, 2 or 3")
    page.tap_key("1")
    page.wait_for("Number of players ==>")
    for text in ("2", "Ann", "Bob"):
        page.driver.execute_cdp_cmd("Input.insertText", {"text": text})
        page.tap_key("return")
        page.wait_still()
    page.tap_key("y")
    page.until(lambda: "►" in page.rows()[10], "the target score's pointers")
    page.tap_key("return")
    page.wait_for("it's your roll")
    page.wait_still()
    page.tap_key("return")
    page.wait_still(500)


def main():
    browser.SITE = os.path.abspath(sys.argv[1])
    out = os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    for name, width, height, density, phone in SHOTS:
        page = browser.Page()
        try:
            page.emulate(width, height, density, mobile=phone, touch=True)
            page.open()
            play_to_the_first_roll(page)
            if not phone:
                page.tap("#touch-toggle")
                page.emulate(width, height, density, mobile=False, touch=False)
                page.wait_still()
            page.screenshot(os.path.join(out, name))
            print("wrote", os.path.join(out, name))
        finally:
            page.close()


if __name__ == "__main__":
    main()
