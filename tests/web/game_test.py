"""A whole game in the browser as a newcomer plays it: one player, target 1000.

Each turn rolls, reads the dice off the grid, keeps every 1 and 5 and passes,
until the winner is announced; then the winner screen, back to the menu, and
"2" ends the game, leaving the last screen and a line saying so.
"""

import os

import browser
from browser import Keys

SHOTS = os.environ.get("KAZOOT_WEB_SHOTS")  # a folder: keep a screenshot of each screen met


def number_at(rows, row, column):
    """The number printed from `column` of `row` (both from 1), 0 when blank."""
    text = rows[row - 1][column - 1 : column + 7]
    digits = ""
    for ch in text:
        if ch not in "0123456789 -":
            break
        digits += ch
    digits = digits.replace(" ", "")
    return int(digits) if digits else 0


def banner_in(rows):
    """Whether the KAZOOT window's banner stands on rows 14-18."""
    return any("█" in row for row in rows[13:18])


class WholeGame(browser.PageTest):
    shot_number = 0

    def shot(self, name):
        if SHOTS:
            WholeGame.shot_number += 1
            self.page.driver.save_screenshot(os.path.join(SHOTS, f"{WholeGame.shot_number:02d}-{name}.png"))

    def start_solo_game(self):
        """From the opening picture to Solo's first roll; the play field's rows."""
        page = self.page
        page.wait_for("Press any key to begin")
        self.shot("opening")
        page.reach_menu()
        self.assertTrue(page.shows("Press 1, 2 or 3"), page.screen())
        self.shot("menu")

        page.keys("1")
        page.wait_for("Number of players ==>")
        page.type("1")
        page.keys(Keys.ENTER)
        page.wait_for("Player  1  ==>")
        page.type("Solo")
        page.keys(Keys.ENTER)
        page.wait_for("Are the names correct (Y/N)")
        self.shot("names")
        page.type("y")
        page.until(lambda: "►" in page.rows()[10], "the target score's pointers")
        self.shot("target")
        page.keys(Keys.ENTER)
        page.wait_for("Solo it's your roll")
        return page.wait_still()

    def test_the_help_windows_open_over_the_play_field_and_give_it_back(self):
        page = self.page
        field = self.start_solo_game()
        # (key that opens, what it shows, keys inside, key that closes)
        for opener, shows, inside, closer in [
            ("i", "The game is KAZOOT!", (Keys.PAGE_DOWN, Keys.END, Keys.HOME), "c"),
            ("p", "1 2 3 4 5   ==> 1500", (), "x"),
            ("o", "1 out of 65 chance", (), "x"),
        ]:
            with self.subTest(window=opener):
                page.keys(opener)
                page.wait_for(shows)
                page.keys(*inside)
                page.wait_still()
                page.keys(closer)
                page.until(lambda: page.rows() == field, "the play field back as it was")

    def test_one_player_plays_to_the_winner_and_leaves(self):
        page = self.page
        rows = self.start_solo_game()
        self.assertEqual(number_at(rows, 21, 40), 0, "the running total starts at 0")
        self.shot("play-field")

        kazoots = 0
        for turn in range(1, 61):
            if page.shows("We have a Winner!"):
                break
            page.keys(Keys.ENTER)
            rows = page.wait_still(500)
            if banner_in(rows):
                kazoots += 1
                if kazoots == 1:
                    self.shot("kazoot")
                page.until(lambda: not banner_in(page.rows()), "the KAZOOT window to close", 5)
                rows = page.wait_still()
                self.assertEqual(rows[20][39:46].strip(), "", "a KAZOOT wipes the running total")
                continue
            dice = rows[9]
            for die in range(1, 6):
                face = dice[32 + 3 * die]
                if face in "15":
                    page.keys(Keys.LEFT, Keys.LEFT, Keys.LEFT, Keys.LEFT)
                    page.keys(*[Keys.RIGHT] * (die - 1))
                    page.keys(Keys.SPACE)
            rows = page.wait_still()
            if turn == 1:
                self.shot("set-aside")
            running, banked = number_at(rows, 21, 40), number_at(rows, 11, 18)
            page.keys(Keys.DOWN, Keys.ENTER)
            page.until(
                lambda: number_at(page.rows(), 11, 18) == banked + running or page.shows("We have a Winner!"),
                f"the pass to bank {running} on top of {banked}",
            )
            page.wait_still()
        self.assertTrue(page.shows("We have a Winner!"), "no winner after 60 turns")
        print(f"won after {turn} turns and {kazoots} KAZOOTs")
        self.shot("winner-announced")

        page.keys("x")
        page.wait_for("Press key for Menu", 25)
        self.assertIn("│S│o│l│o│", page.rows()[6], "the winner's name in its boxes on row 7")
        self.shot("winner-screen")
        page.keys("x")
        page.wait_for("Press 1, 2 or 3")

        page.keys("2")
        page.until(lambda: page.state()["ended"], "the game to end")
        state = page.state()
        self.assertEqual(state["ended"]["status"], 0)
        self.assertEqual(page.driver.find_element("id", "status").text, "The game has ended.")
        again = page.driver.find_element("id", "again")
        self.assertTrue(again.is_displayed())
        self.assertEqual(set(page.screen()) - {"\n"}, {" "}, "the menu's 2 leaves a blank screen")
        self.shot("ended")

        again.click()  # starts afresh
        page.until(lambda: page.state()["pictures"] > 0 and page.shows("Press any key to begin"), "a fresh start")
        self.assertIsNone(page.state()["ended"])


if __name__ == "__main__":
    browser.main()
