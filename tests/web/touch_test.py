"""The page on a phone: touch keys, taps on the picture and the phone's own
keyboard, in Chromium's mobile emulation with touches sent through the
DevTools protocol, as a finger would give them.
"""

import time

import browser
from browser import Keys

EXTENDED = 0x100  # the page's mark for an extended key: NUL and the scan code
PHONE = (390, 844, 3)  # CSS pixels and density of a common phone, portrait
TYPEMATIC_DELAY_MS = 500  # the PC keyboard's repeat, as the AT keyboard starts up
TYPEMATIC_PERIOD_MS = 1000 / 10.9
PRESSED = "return document.querySelector(arguments[0]).classList.contains('pressed')"


class PhonePage(browser.PageTest):
    """A page on the emulated phone, touch screen on, opened afresh per test."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.page.emulate(*PHONE)

    def queued_since(self, count):
        return self.page.run("return kazootTest.keys()")[count:]

    def key_count(self):
        return len(self.page.run("return kazootTest.keys()"))

    def reach_menu_by_touch(self):
        page = self.page
        page.wait_for("Press any key to begin")
        page.wait_still()
        page.tap("#screen")
        page.wait_for("Press Return to see the credits.")
        page.tap_key("space")
        page.wait_for("Press any key to continue")
        page.wait_still()
        page.tap("#screen")
        page.wait_for("Press 1, 2 or 3")
        return page.wait_still()

    def type_on_phone(self, text):
        """Text as a phone's keyboard commits it into the focused field."""
        self.page.driver.execute_cdp_cmd("Input.insertText", {"text": text})

    def soft_key(self, key, code, key_code):
        """A key of the phone's keyboard that is not a character (Return, Backspace)."""
        for kind in ("rawKeyDown", "keyUp"):
            self.page.driver.execute_cdp_cmd(
                "Input.dispatchKeyEvent",
                {"type": kind, "key": key, "code": code, "windowsVirtualKeyCode": key_code},
            )


class TouchKeys(PhonePage):
    def test_a_touch_screen_shows_keys_beside_the_picture_until_a_key_is_struck(self):
        page = self.page
        self.assertTrue(page.state()["touchKeys"], "no touch keys on a touch screen")
        boxes = page.run(
            """const screen = document.getElementById('screen').getBoundingClientRect();
               return {screen: screen.toJSON(),
                       keys: Array.from(document.querySelectorAll('.key'),
                                        (key) => [key.textContent, key.getBoundingClientRect().toJSON()])};"""
        )
        screen = boxes["screen"]
        for label, box in boxes["keys"]:
            with self.subTest(key=label):
                self.assertGreaterEqual(min(box["width"], box["height"]), 48, "a target under 48 CSS pixels")
                self.assertGreaterEqual(box["top"], screen["bottom"], "a key beside or over the picture")
                self.assertLessEqual(box["bottom"], 844, "a key off the screen")
        for i, (label, a) in enumerate(boxes["keys"]):
            for other, b in boxes["keys"][i + 1 :]:
                apart = max(b["left"] - a["right"], a["left"] - b["right"], b["top"] - a["bottom"], a["top"] - b["bottom"])
                self.assertGreaterEqual(apart, 8, f"{label} and {other} are closer than 8 CSS pixels")

        page.keys(Keys.SPACE)  # a keyboard after all
        page.until(lambda: not page.state()["touchKeys"], "the touch keys to go")
        page.tap("#touch-toggle")
        page.until(lambda: page.state()["touchKeys"], "the button to bring them back")
        page.keys(Keys.SPACE)
        page.wait_still()
        self.assertTrue(page.state()["touchKeys"], "keys chosen with the button went away at a key")

    def test_each_touch_key_queues_the_key_of_the_keyboard_and_shows_its_press(self):
        page = self.page
        self.reach_menu_by_touch()  # the menu ignores all of these
        # (touch key, the PC key the keyboard's key gives)
        cases = [
            ("return", 13), ("space", 32), ("escape", 27), ("y", ord("y")), ("n", ord("n")),
            ("i", ord("i")), ("p", ord("p")), ("o", ord("o")), ("q", ord("q")), ("c", ord("c")),
            ("v", ord("v")), ("up", EXTENDED | 72), ("down", EXTENDED | 80), ("left", EXTENDED | 75),
            ("right", EXTENDED | 77), ("f2", EXTENDED | 60), ("f3", EXTENDED | 61),
        ]
        for name, expected in cases:
            with self.subTest(key=name):
                before = self.key_count()
                key = f"#key-{name}"
                page.touch_down(*page.centre_of(key))
                self.assertTrue(page.run(PRESSED, key), "the press is not shown")
                page.touch_up()
                self.assertFalse(page.run(PRESSED, key), "the key stays shown pressed")
                self.assertEqual(self.queued_since(before), [expected])
        self.assertTrue(page.shows("Press 1, 2 or 3"), "the menu ignored every key")

    def test_a_held_arrow_repeats_at_the_pc_keyboards_rate(self):
        page = self.page
        self.reach_menu_by_touch()
        before = self.key_count()
        page.touch_down(*page.centre_of("#key-up"))
        page.until(lambda: self.key_count() - before >= 12, "twelve keys from a held arrow", 5)
        page.touch_up()
        times = page.run("return kazootTest.keyTimes()")[before:]
        stopped = len(times)
        gaps = [b - a for a, b in zip(times, times[1:])]
        self.assertAlmostEqual(gaps[0], TYPEMATIC_DELAY_MS, delta=40, msg=f"the delay before repeating: {gaps}")
        repeats = sorted(gaps[1:])
        self.assertAlmostEqual(repeats[len(repeats) // 2], TYPEMATIC_PERIOD_MS, delta=15, msg=f"the repeats: {gaps}")
        self.assertEqual(set(self.queued_since(before)), {EXTENDED | 72})
        page.wait_still()
        self.assertLessEqual(self.key_count() - before, stopped + 1, "the arrow repeated after its release")

    def test_a_tap_on_the_picture_is_a_key_only_where_any_key_goes_on(self):
        page = self.page
        page.wait_for("Press any key to begin")
        before = self.key_count()
        page.tap("#screen")
        page.tap("#screen")  # a second tap on the same picture is no second key
        self.assertEqual(self.queued_since(before), [32])
        page.wait_for("Press Return to see the credits.")
        page.wait_still()
        before = self.key_count()
        page.tap("#screen")  # the credits prompt takes Return or Space, not any key
        self.assertEqual(self.queued_since(before), [])
        page.tap_key("space")
        page.wait_for("Press any key to continue")
        page.tap("#screen")
        page.wait_for("Press 1, 2 or 3")
        page.wait_still()
        before = self.key_count()
        page.tap("#screen")  # the menu takes 1, 2 or 3
        self.assertEqual(self.queued_since(before), [])

    def test_the_mail_in_form_is_viewed_and_left_by_touch(self):
        page = self.page
        self.reach_menu_by_touch()
        page.tap_key("3")
        page.wait_for("Press P to Print  V to View")
        page.tap("#screen")  # the form's choice takes p or v only
        page.tap_key("v")
        page.wait_for("SUGGESTIONS:")
        page.tap("#screen")
        page.wait_for("Press 1, 2 or 3")


class Typing(PhonePage):
    def test_the_phone_keyboard_types_the_count_and_the_names(self):
        page = self.page
        self.reach_menu_by_touch()
        page.tap_key("1")
        page.wait_for("Number of players ==>")
        field = page.run(
            """const f = document.activeElement;
               return {id: f.id, autocomplete: f.getAttribute('autocomplete'), autocorrect: f.getAttribute('autocorrect'),
                       autocapitalize: f.getAttribute('autocapitalize'), spellcheck: f.spellcheck,
                       box: f.getBoundingClientRect().toJSON(),
                       screen: document.getElementById('screen').getBoundingClientRect().toJSON()};"""
        )
        self.assertEqual(field["id"], "typing", "the typing field does not have the focus")
        self.assertEqual((field["autocomplete"], field["autocorrect"], field["autocapitalize"], field["spellcheck"]),
                         ("off", "off", "off", False))
        self.assertTrue(field["box"]["top"] >= field["screen"]["bottom"] or field["box"]["bottom"] <= field["screen"]["top"],
                        "the field stands over the picture")

        self.type_on_phone("3")
        self.soft_key("Backspace", "Backspace", 8)  # the field held "3": its input event is the Backspace
        self.type_on_phone("2")
        page.wait_for("Number of players ==> 2")
        self.soft_key("Enter", "Enter", 13)
        page.wait_for("Player  1  ==>")
        # A word as the keyboard composes it, then commits it, with a glyph of code page 437.
        for text in ("Z", "Zo", "Zoe", "Zo", "Zoë"):
            page.driver.execute_cdp_cmd("Input.imeSetComposition",
                                        {"text": text, "selectionStart": len(text), "selectionEnd": len(text)})
        page.driver.execute_cdp_cmd("Input.insertText", {"text": "Zoë"})
        page.wait_for("Player  1  ==> Zoë")
        self.soft_key("Backspace", "Backspace", 8)
        page.wait_for("Player  1  ==> Zo ")
        self.type_on_phone("ë")
        self.soft_key("ArrowLeft", "ArrowLeft", 37)  # the cursor keys go to the game's editor,
        self.type_on_phone("x")  # which types over the character under its cursor
        page.wait_for("Player  1  ==> Zox ")
        page.tap_key("return")  # the touch keys' Return ends a name as well
        page.wait_for("Player  2  ==>")
        self.type_on_phone("Bo")
        self.type_on_phone("b")
        page.wait_for("Player  2  ==> Bob ")
        self.soft_key("Enter", "Enter", 13)
        page.wait_for("Are the names correct (Y/N)")
        page.wait_still()
        self.assertNotEqual(page.run("return document.activeElement.id"), "typing",
                            "the field keeps the focus (and the phone's keyboard) after the names")
        self.assertIn("Player  1  ==> Zox ", page.screen())


class ComputerSeat(PhonePage):
    def test_f2_and_f3_seat_computer_players_by_touch(self):
        page = self.page
        self.reach_menu_by_touch()
        page.tap_key("1")
        page.wait_for("Number of players ==>")
        self.type_on_phone("3")
        page.tap_key("return")
        page.wait_for("Player  1  ==>")
        self.type_on_phone("Ann")
        page.tap_key("return")
        page.wait_for("Player  2  ==>")
        page.tap_key("f3")
        page.wait_for("Player  2  ==> Hard Hal")
        page.tap_key("return")
        page.wait_for("Player  3  ==>")
        page.tap_key("f2")
        page.wait_for("Player  3  ==> Easy Ed")
        page.tap_key("return")
        page.wait_for("Are the names correct (Y/N)")


class TouchGame(PhonePage):
    """Two players to the lowest target, by touch alone."""

    def test_two_players_play_a_whole_game_by_touch(self):
        page = self.page
        self.reach_menu_by_touch()
        page.tap_key("1")
        page.wait_for("Number of players ==>")
        self.type_on_phone("2")
        page.tap_key("return")
        page.wait_for("Player  1  ==>")
        self.type_on_phone("Ann")
        page.tap_key("return")
        page.wait_for("Player  2  ==>")
        self.type_on_phone("Bob")
        page.tap_key("return")
        page.wait_for("Are the names correct (Y/N)")
        page.tap_key("y")
        page.until(lambda: "►" in page.rows()[10], "the target score's pointers")
        page.tap_key("return")
        page.wait_for("it's your roll")
        self.assertTrue(page.state()["inGame"])
        page.until(lambda: page.state()["wakeLock"], "the screen kept awake during the game")

        for turn in range(1, 121):
            if page.shows("We have a Winner!"):
                break
            page.tap_key("return")
            rows = page.wait_still(400)
            if any("█" in row for row in rows[13:18]):  # KAZOOT: the turn passes
                page.until(lambda: not any("█" in row for row in page.rows()[13:18]), "the KAZOOT window to close")
                page.wait_still()
                continue
            dice = rows[9]
            for die in range(1, 6):
                if dice[32 + 3 * die] in "15":
                    for _ in range(4):
                        page.tap_key("left")
                    for _ in range(die - 1):
                        page.tap_key("right")
                    page.tap_key("space")
            page.wait_still()
            page.tap_key("down")
            page.tap_key("return")
            page.wait_still(400)
        self.assertTrue(page.shows("We have a Winner!"), "no winner after 120 turns")
        page.tap("#screen")
        page.wait_for("Press key for Menu", 25)
        page.wait_still()
        page.tap("#screen")
        page.wait_for("Press 1, 2 or 3")
        self.assertFalse(page.state()["inGame"])
        page.until(lambda: not page.state()["wakeLock"], "the screen let sleep at the menu")
        page.tap_key("2")
        page.until(lambda: page.state()["ended"], "the game to end")
        self.assertEqual(page.state()["ended"]["status"], 0)


class Desktop(browser.PageTest):
    """A desktop with a mouse and a keyboard: no touch keys until asked for."""

    def test_a_desktop_shows_no_touch_keys_unless_the_button_asks(self):
        page = self.page
        self.assertFalse(page.state()["touchKeys"])
        self.assertFalse(page.run("return [...document.querySelectorAll('.key')].some((k) => k.offsetParent !== null)"))
        page.driver.find_element("id", "touch-toggle").click()
        page.until(lambda: page.state()["touchKeys"], "the touch keys")
        self.assertEqual(page.run("return document.activeElement"), page.driver.find_element("tag name", "body"),
                         "the button took the focus from the game")
        before = len(page.run("return kazootTest.keys()"))
        page.driver.find_element("id", "key-return").click()  # a mouse works them too
        self.assertEqual(page.run("return kazootTest.keys()")[before:], [13])
        page.keys(Keys.SPACE)
        self.assertTrue(page.state()["touchKeys"], "keys asked for went away at a key")


if __name__ == "__main__":
    browser.main()
