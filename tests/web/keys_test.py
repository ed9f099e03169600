"""Keys struck on the page reach the game as the PC's keys.

Real key events from chromium-driver, at the menu (which ignores everything
but 1, 2 and 3): each must queue the PC key the shared key table gives, and
take the key from the browser only when the game needs it.
"""

import browser
from browser import ActionChains, Keys

EXTENDED = 0x100  # the page's mark for an extended key: NUL and the scan code

# (what is pressed, modifiers held, the PC key queued or None, taken from the browser)
CASES = [
    (Keys.ARROW_UP, (), EXTENDED | 72, True),
    (Keys.ARROW_RIGHT, (), EXTENDED | 77, True),
    (Keys.PAGE_DOWN, (), EXTENDED | 81, True),  # would scroll the page
    (Keys.HOME, (), EXTENDED | 71, True),
    (Keys.INSERT, (), EXTENDED | 82, True),
    (Keys.DELETE, (), EXTENDED | 83, True),
    (Keys.ARROW_LEFT, (Keys.CONTROL,), EXTENDED | 115, False),  # Ctrl+Left, the browser may have it
    (Keys.TAB, (), 9, True),  # would move the focus away
    (Keys.TAB, (Keys.SHIFT,), EXTENDED | 15, True),
    (Keys.F1, (), EXTENDED | 59, False),  # function keys stay the browser's
    (Keys.ENTER, (), 13, True),
    (Keys.ESCAPE, (), 27, True),
    (Keys.BACKSPACE, (), 8, True),  # would go back a page in some browsers
    (Keys.SPACE, (), 32, True),  # would scroll the page
    ("q", (), ord("q"), True),
    ("Q", (Keys.SHIFT,), ord("Q"), True),
    ("é", (), 130, True),  # typed characters through code page 437
    ("€", (), None, False),  # no such character on the PC
    ("x", (Keys.ALT,), EXTENDED | 45, False),  # Alt+X, by the key's scan code
    ("a", (Keys.CONTROL,), None, False),  # Ctrl+A selects all: the browser's
]

# Remembers, after the page's own handler, whether it took each key.
WATCH = """
window.kazootTaken = [];
window.addEventListener('keydown', (event) => kazootTaken.push(event.defaultPrevented));
"""


class PageKeys(browser.PageTest):
    def test_each_key_queues_its_pc_key(self):
        page = self.page
        page.reach_menu()
        page.run(WATCH)
        for key, modifiers, expected, taken in CASES:
            with self.subTest(key=repr(key), modifiers=modifiers):
                queued_before = len(page.run("return kazootTest.keys()"))
                seen_before = len(page.run("return kazootTaken"))
                chain = ActionChains(page.driver)
                for modifier in modifiers:
                    chain.key_down(modifier)
                chain.send_keys(key)
                for modifier in reversed(modifiers):
                    chain.key_up(modifier)
                chain.perform()
                page.until(lambda: len(page.run("return kazootTaken")) > seen_before, "the key to arrive")
                queued = page.run("return kazootTest.keys()")[queued_before:]
                self.assertEqual(queued, [] if expected is None else [expected])
                # The last keydown is the key itself; those before it are its modifiers.
                self.assertEqual(page.run("return kazootTaken")[-1], taken, "taken from the browser")
        self.assertTrue(page.shows("Press 1, 2 or 3"), "the menu ignored every key")

    def test_a_typed_name_shows_its_code_page_glyphs(self):
        page = self.page
        page.reach_menu()
        page.keys("1")
        page.wait_for("Number of players ==>")
        page.type("1")
        page.keys(Keys.ENTER)
        page.wait_for("Player  1  ==>")
        page.type("Zoë ☺")
        page.wait_for("Player  1  ==> Zoë ☺")
        cells = page.grid()["cells"]
        row = next(r for r, text in enumerate(page.rows()) if "Player  1  ==>" in text)
        column = page.rows()[row].index("Zoë")
        self.assertEqual([cells[row * 80 + column + k] & 0xFF for k in range(5)], [90, 111, 137, 32, 1])


if __name__ == "__main__":
    browser.main()
