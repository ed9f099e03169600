"""The phone as a place to play: the screen keeps its room whatever the page
holds below it, nothing overlaps at the sizes of phones, tablets and
desktops, a whole game is played by tapping the dice and the options, a
refused key says why on the status line, the winner's screens wait for a
person, and a screen reader finds the screen's text and hears the game in the
live region (read through Chromium's accessibility tree).
"""

import time

import browser

PHONE = (390, 844, 3)
SIZES = [  # width, height, density, a touch screen
    (390, 844, 3, True),
    (844, 390, 3, True),
    (820, 1180, 2, True),
    (1180, 820, 2, True),
    (800, 360, 3, True),
    (1280, 800, 1, False),
    (1920, 1080, 1, False),
]
FRAME_MS = 16
# One won game in the history, as the program records it.
HISTORY_LINE = ('{"v":1,"ended":"2026-12-18T21:05:33+01:00","target":1000,"turns":6,"rolls":9,"kazoots":1,'
                '"winner":2,"players":[{"name":"Annabelle","total":800,"best":500,"turns":3,"kazoots":1,'
                '"computer":false},{"name":"Maximilian","total":1050,"best":650,"turns":3,"kazoots":0,'
                '"computer":true},{"name":"Cy","total":950,"best":650,"turns":3,"kazoots":0,"computer":false}]}')
# Every box a person sees or taps, and whether it is shown.
BOXES = """
    const seen = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
    const all = [...document.querySelectorAll('h1, #how, #status, button, a, input, canvas, pre')]
        .filter((e) => seen(e) && !e.closest('.out-of-sight'));
    return all.map((e) => ({name: e.id || e.textContent.trim().slice(0, 20) || e.tagName,
                            box: e.getBoundingClientRect().toJSON(),
                            inside: all.filter((o) => o !== e && o.contains(e)).map((o) => o.id)}));
"""


def overlap(a, b):
    """The area two boxes share, in square CSS pixels."""
    width = min(a["right"], b["right"]) - max(a["left"], b["left"])
    height = min(a["bottom"], b["bottom"]) - max(a["top"], b["top"])
    return max(0, width) * max(0, height)


def digit_column(die):
    """The column of die 1-5's digit on the roll row, counted from 1."""
    return 33 + 3 * die


def banner_in(rows):
    """Whether the KAZOOT window's banner stands on rows 14-18."""
    return any("█" in row for row in rows[13:18])


def number_at(rows, row, column):
    """The number printed from `column` of `row` (both from 1), 0 when blank."""
    digits = ""
    for ch in rows[row - 1][column - 1 : column + 7]:
        if ch not in "0123456789 ":
            break
        digits += ch
    digits = digits.replace(" ", "")
    return int(digits) if digits else 0


class OnAPhone(browser.PageTest):
    """A page on the emulated phone, its storage emptied, opened afresh per test."""

    viewport = PHONE

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.page.emulate(*PHONE)

    def setUp(self):
        self.page.open()
        self.page.run("localStorage.clear(); sessionStorage.clear();")
        self.page.open()

    def tap_cell(self, row, column):
        """A finger's tap on the centre of a cell of the screen (both counted from 1)."""
        box = self.page.run("return document.getElementById('screen').getBoundingClientRect().toJSON()")
        x = box["left"] + (column - 0.5) * box["width"] / 80
        y = box["top"] + (row - 0.5) * box["height"] / 25
        self.page.touch_down(x, y)
        self.page.touch_up()

    def tap_option(self, option):
        self.tap_cell(9 + 2 * option, 66)  # the option's words, right of where the arrow stands

    def type_on_phone(self, text):
        self.page.driver.execute_cdp_cmd("Input.insertText", {"text": text})

    def soft_return(self):
        for kind in ("rawKeyDown", "keyUp"):
            self.page.driver.execute_cdp_cmd(
                "Input.dispatchKeyEvent", {"type": kind, "key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13})

    def start_game(self, names, seat_keys=None):
        """From the opening picture to the first turn, the names typed on the phone's keyboard."""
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
        page.tap_key("1")
        page.wait_for("Number of players ==>")
        # A tap on the picture brings the phone's keyboard back to the field.
        page.run("document.getElementById('typing').blur()")
        page.tap("#screen")
        page.until(lambda: page.run("return document.activeElement.id") == "typing", "the typing field's focus")
        self.type_on_phone(str(len(names)))
        page.tap_key("return")
        for seat, name in enumerate(names, 1):
            page.wait_for(f"Player  {seat}  ==>")
            self.assertEqual(page.run("return document.getElementById('typing').value"), "",
                             "the field keeps what was typed before Return")
            if seat_keys and seat in seat_keys:
                page.tap_key(seat_keys[seat])
                page.wait_for(f"Player  {seat}  ==> {name}")
            else:
                self.type_on_phone(name)
            self.soft_return()
        page.wait_for("Are the names correct (Y/N)")
        page.tap_key("y")
        page.until(lambda: "►" in page.rows()[10], "the target score's pointers")
        page.tap_key("return")
        page.wait_for("it's your roll")
        return page.wait_still()

    def ax_names(self):
        """The names of the accessibility tree's nodes that assistive technology is given."""
        nodes = self.page.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        return [n.get("name", {}).get("value", "") for n in nodes if not n.get("ignored")]


class PhoneGame(OnAPhone):
    def test_a_whole_game_by_taps_on_the_dice_and_the_options_heard_through_the_live_region(self):
        page = self.page
        page.run("""window.pointerUps = [];
                    document.getElementById('screen').addEventListener('pointerup',
                        () => pointerUps.push(performance.now()));""")
        rows = self.start_game(["Solo"])
        touch_keys = len(page.run("return kazootTest.keys()"))
        page.run("document.querySelectorAll('.key').forEach((k) => k.addEventListener('pointerdown',"
                 " () => { window.touchKeyUsed = true; }))")
        said = ["A game to 1000 begins: Solo.", "Solo's turn, 0 banked."]
        self.assertEqual(page.run("return kazootTest.announcements()"), said)
        checked_tree = False
        for turn in range(1, 61):
            if page.shows("We have a Winner!"):
                break
            heard = len(page.run("return kazootTest.announcements()"))
            self.tap_option(1)  # roll
            page.until(lambda: len(page.run("return kazootTest.announcements()")) > heard, "the roll's sentence")
            sentence = page.run("return kazootTest.announcements()")[heard]
            rows = page.wait_still(300)
            if "KAZOOT" in sentence:
                page.until(lambda: not banner_in(page.rows()), "the KAZOOT window to close", 5)
                page.wait_still()
                continue
            self.assertEqual(page.run("const r = document.getElementById('resume');"
                                      "return r && getComputedStyle(r).display"), "none",
                             "the saved game's button shows while its game runs")
            faces = [rows[9][digit_column(die) - 1] for die in range(1, 6)]
            rolled = " ".join(face for face in faces if face != " ")
            self.assertTrue(sentence.startswith(f"Solo rolled {rolled}."), f"{sentence!r} for the dice {rolled}")
            if not checked_tree:
                # The screen's rows and the sentence are both in the tree a screen reader reads.
                names = self.ax_names()
                self.assertTrue(any("Solo it's your roll" in name for name in names), "no text copy of the screen")
                self.assertTrue(any(name.startswith(f"Solo rolled {rolled}") for name in names),
                                "the roll is not in the live region")
                checked_tree = True
            for die in range(1, 6):
                if faces[die - 1] in "15":
                    running = number_at(page.rows(), 21, 40)
                    self.tap_cell(10, digit_column(die))
                    page.until(lambda: page.rows()[9][digit_column(die) - 1] == " ", f"die {die} set aside")
                    page.until(lambda: number_at(page.rows(), 21, 40) > running, "the running total to grow")
                    total = number_at(page.wait_still(), 21, 40)
                    self.assertTrue(page.run("return kazootTest.announcements().slice(-1)[0]")
                                    .startswith(f"Set aside a {faces[die - 1]}: running total {total}."))
            running, banked = number_at(page.rows(), 21, 40), number_at(page.rows(), 11, 18)
            self.tap_option(2)  # pass
            page.until(lambda: number_at(page.rows(), 11, 18) == banked + running or page.shows("We have a Winner!"),
                       f"the pass to bank {running} on top of {banked}")
            self.assertIn(f"Solo passes and banks {running}: {banked + running} in all.",
                          page.run("return kazootTest.announcements()"))
            page.wait_still()
        self.assertTrue(page.shows("We have a Winner!"), "no winner after 60 turns")
        self.assertFalse(page.run("return !!window.touchKeyUsed"), "a touch key was used on the play field")
        # Every tap's keys were queued within a frame of the finger's lift.
        times, ups = page.run("return [kazootTest.keyTimes(), pointerUps]")
        for up in ups:
            after = [t for t in times if t >= up - 1000]
            self.assertTrue(after and min(after) <= up + FRAME_MS, f"a tap's keys came {min(after) - up:.0f} ms late")
        self.assertGreater(len(page.run("return kazootTest.keys()")), touch_keys)
        winner = f"We have a winner: Solo with {number_at(page.rows(), 11, 18)}."
        self.assertEqual(page.run("return kazootTest.announcements().slice(-1)[0]"), winner)
        self.assertIn(winner, self.ax_names())
        self.tap_cell(12, 40)
        page.wait_for("Press key for Menu", 25)
        page.wait_still()
        self.tap_cell(12, 40)
        page.wait_for("Press 1, 2 or 3")

    def test_the_house_rule_is_chosen_on_the_page_and_a_refused_pass_says_why(self):
        page = self.page
        page.tap("#house-rule")
        self.assertEqual(page.run("return document.getElementById('house-rule').getAttribute('aria-pressed')"), "true")
        page.open()  # remembered
        self.assertEqual(page.run("return document.getElementById('house-rule').getAttribute('aria-pressed')"), "true")
        self.start_game(["Ann", "Bob"])
        button = page.run("const b = document.getElementById('house-rule');"
                          "return [b.disabled, b.getAttribute('aria-pressed')]")
        self.assertEqual(button, [True, "true"], "the switch does not show the running game's rule")
        for turn in range(30):
            rows = page.wait_still(400)
            if banner_in(rows):
                page.until(lambda: not banner_in(page.rows()), "the KAZOOT window to close", 5)
                continue
            if "Bob it's your roll" in rows[4] and number_at(rows, 21, 40) > 0:
                break  # Bob took over a running total
            if "Bob it's your roll" in rows[4]:
                self.tap_option(2)  # nothing to take over: Bob's pass banks nothing
                page.until(lambda: "Ann it's your roll" in page.rows()[4], "Ann's turn")
                continue
            self.tap_option(1)
            rows = page.wait_still(500)
            if banner_in(rows):
                continue
            scoring = [die for die in range(1, 6) if rows[9][digit_column(die) - 1] in "15"]
            if scoring:
                self.tap_cell(10, digit_column(scoring[0]))
                page.until(lambda: number_at(page.rows(), 21, 40) > 0, "a die set aside")
                self.tap_option(2)
                page.wait_for("Bob it's your roll")
        else:
            self.fail("Bob never took over a running total")
        self.assertEqual(page.state()["status"], "")
        self.tap_option(2)
        page.until(lambda: page.state()["status"] != "", "the status line")
        self.assertEqual(page.state()["status"], "House rule: roll once before passing on a table you took over")
        self.assertIn("Bob it's your roll", page.rows()[4], "the refused pass ended Bob's turn")
        self.tap_option(1)  # the next key takes the reason away
        page.until(lambda: page.state()["status"] == "", "the reason to go")


class ComputerWinner(OnAPhone):
    def setUp(self):
        self.page.driver.get(self.page.url + "?instant")
        self.page.run("localStorage.clear(); sessionStorage.clear();")
        self.page.driver.get(self.page.url + "?instant")
        self.page.until(lambda: self.page.state()["pictures"] > 0, "the first picture")

    def test_the_winners_screens_wait_for_the_persons_tap_when_a_computer_wins(self):
        page = self.page
        # Ann passes at once every turn; the computer reaches the target first.
        self.start_game(["Ann", "Easy Ed"], seat_keys={2: "f2"})
        deadline = time.monotonic() + 90
        while not page.shows("We have a Winner!"):
            self.assertLess(time.monotonic(), deadline, "no winner")
            if "Ann it's your roll" in page.rows()[4]:
                self.tap_option(2)
                page.until(lambda: "Ann it's your roll" not in page.rows()[4] or page.shows("We have a Winner!"),
                           "the pass")
            time.sleep(0.05)
        self.assertIn("Easy Ed it's your roll", page.rows()[4], "the winner was announced in Ann's turn")
        for shows in ("We have a Winner!", "Press key for Menu"):
            page.wait_for(shows, 25)
            held = page.wait_still()
            time.sleep(2.5)  # longer than a computer's pause, and the two seconds of computers alone
            self.assertEqual(page.rows(), held, f"{shows!r} went on with no person's key")
            self.tap_cell(12, 40)
        page.wait_for("Press 1, 2 or 3")


class Layout(browser.PageTest):
    """The screen's box at each size with nothing below it, and with a saved game and ten games recorded."""

    def boxes(self):
        return self.page.run(BOXES)

    def test_the_screen_keeps_its_room_and_nothing_overlaps(self):
        page = self.page
        for width, height, density, touch in SIZES:
            screens = []
            for seeded in (False, True):
                with self.subTest(size=f"{width}x{height}", seeded=seeded):
                    page.emulate(width, height, density, mobile=touch, touch=touch)
                    page.run("localStorage.clear()")
                    if seeded:
                        page.run("localStorage.setItem('kazoot.history', (arguments[0] + '\\n').repeat(10));"
                                 "localStorage.setItem('kazoot.savedGame', 'a game');", HISTORY_LINE)
                    page.open()
                    if seeded:
                        page.until(lambda: page.run("return !!document.getElementById('history-table')"), "the tables")
                    boxes = self.boxes()
                    screens.append(next(b["box"] for b in boxes if b["name"] == "screen"))
                    for i, a in enumerate(boxes):
                        self.assertLessEqual(a["box"]["right"], width + 0.5, f"{a['name']} is cut off at the right")
                        for b in boxes[i + 1 :]:
                            if a["name"] in b["inside"] or b["name"] in a["inside"]:
                                continue
                            self.assertEqual(overlap(a["box"], b["box"]), 0, f"{a['name']} overlaps {b['name']}")
            self.assertEqual(screens[0], screens[1], f"{width}x{height}: the records took room from the screen")


if __name__ == "__main__":
    browser.main()
