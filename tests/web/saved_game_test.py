"""A game on the page survives a reload: after a roll and a pass the page is
reloaded, "Resume the game" beside the screen brings back the same screen,
and a game won shows in the two tables beside the screen."""

import browser
from browser import Keys


class SavedGameOnThePage(browser.PageTest):
    def start_game(self):
        """From the opening picture to Ann's first turn in a game of Ann and Bob to 1000."""
        page = self.page
        page.wait_for("Press any key to begin")
        page.reach_menu()
        page.keys("1")
        page.wait_for("Number of players ==>")
        page.type("2")
        page.keys(Keys.ENTER)
        page.wait_for("Player  1  ==>")
        page.type("Ann")
        page.keys(Keys.ENTER)
        page.wait_for("Player  2  ==>")
        page.type("Bob")
        page.keys(Keys.ENTER)
        page.wait_for("Are the names correct (Y/N)")
        page.type("y")
        page.until(lambda: "►" in page.rows()[10], "the target score's pointers")
        page.keys(Keys.ENTER)
        page.wait_for("Ann it's your roll")

    def test_a_reload_mid_game_resumes_the_same_screen(self):
        page = self.page
        page.run("localStorage.clear(); sessionStorage.clear();")
        page.open()
        self.assertEqual(page.run("return document.getElementById('resume')"), None, "no saved game at first")
        self.start_game()
        page.keys(Keys.ENTER)  # Ann rolls
        page.until(lambda: page.rows()[9][34:49].strip() != "", "the dice of the roll")
        page.wait_still()
        page.keys(Keys.DOWN, Keys.ENTER)  # Ann passes
        page.wait_for("Bob it's your roll")
        before = page.wait_still()
        self.assertTrue(page.run("return localStorage.getItem('kazoot.savedGame') !== null"), "nothing saved")

        page.open()  # the tab reloaded
        page.until(lambda: page.run("return document.getElementById('resume') !== null"), "the resume button")
        page.run("document.getElementById('resume').click()")
        page.until(lambda: page.run("return !!window.kazootTest") and page.shows("Bob it's your roll"), "the resumed game")
        self.assertEqual(page.wait_still(), before, "the resumed screen differs")

        # Quit with q twice: the saved game goes, the button with it.
        page.keys("q")
        page.wait_for("Press Q again to Quit!")
        page.keys("q")
        page.wait_gone("it's your roll")
        self.assertTrue(page.run("return localStorage.getItem('kazoot.savedGame') === null"), "the saved game stayed")
        self.assertEqual(page.run("return document.getElementById('resume')"), None, "the button stayed")

    def test_the_tables_show_the_games_in_the_pages_history(self):
        page = self.page
        line = ('{"v":1,"ended":"2026-12-18T21:05:33+01:00","target":1000,"turns":6,"rolls":9,"kazoots":1,'
                '"winner":2,"players":[{"name":"Ann","total":800,"best":500,"turns":3,"kazoots":1,"computer":false},'
                '{"name":"Bob","total":1050,"best":650,"turns":3,"kazoots":0,"computer":false}]}')
        page.run("localStorage.setItem('kazoot.history', arguments[0] + '\\nbroken line\\n')", line)
        page.open()
        history = page.run("return document.getElementById('history-table').textContent")
        stats = page.run("return document.getElementById('stats-table').textContent")
        self.assertIn("2026-12-18 21:05    1000      6      9        1  Bob         Ann 800, Bob 1050", history)
        self.assertIn("Bob             1      1    100.0%           1050        650         0.0%", stats)
        self.assertIn("Ann             1      0      0.0%            800        500        33.3%", stats)


if __name__ == "__main__":
    browser.main()
