"""The computer players on the page: the hard one against the easy one, with
no pause between their keys, play a whole game to the winner screen. The
hard player's values are worked out in the page's waits and its choices in
the program's own code, so a game that ends shows both work in the build
the page ships (its optimisation and the parts that never wait).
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
        page.wait_for("Press key for Menu", 120)  # the winner screen, its letters landed
        self.assertTrue(page.shows("Final score"), page.screen())
        self.assertEqual(page.console_errors(), [])


if __name__ == "__main__":
    browser.main()
