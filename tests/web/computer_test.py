"""The computer players on the page: the hard one against the easy one, with
no pause between their keys, play a whole game to its end (recorded in the
page's history). The hard player's values are worked out in the page's waits
and its choices in the program's own code, so a game that ends shows both
work in the build the page ships (its optimisation and the parts that never
wait).
"""

import browser
from browser import Keys


class ComputerGame(browser.PageTest):
    def test_hard_against_easy_plays_to_the_winner(self):
        page = self.page
        page.driver.get(page.url + "?instant")
        page.until(lambda: page.state()["pictures"] > 0, "the first picture")
        page.reach_menu()
        page.keys("1")
        page.wait_for("Number of players ==>")
        page.type("2")
        page.keys(Keys.ENTER)
        page.wait_for("Player  1  ==>")
        page.keys(Keys.F3)
        page.wait_for("Hard Hal")
        page.keys(Keys.ENTER)
        page.wait_for("Player  2  ==>")
        page.keys(Keys.F2)
        page.wait_for("Easy Ed")
        page.keys(Keys.ENTER)
        page.wait_for("Are the names correct (Y/N)")
        page.type("y")
        page.until(lambda: "►" in page.rows()[10], "the target score's pointers")
        page.keys(Keys.ENTER)
        # A won game goes into the page's history when it ends.
        history = "return window.localStorage.getItem('kazoot.history')"
        page.until(lambda: page.run(history), "the game to end and be recorded", 120)
        self.assertRegex(page.run(history), "Hard Hal|Easy Ed")
        self.assertEqual(page.console_errors(), [])


if __name__ == "__main__":
    browser.main()
