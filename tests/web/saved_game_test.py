"""A game on the page survives a reload: after a roll and a pass the page is
reloaded, "Resume the game" beside the screen brings back the same screen,
and a game won shows in the two tables beside the screen. A second tab
leaves the first tab's game alone until asked to take it over, and nothing
the page stores stops a game."""

import browser
from browser import Keys


class SavedGameOnThePage(browser.PageTest):
    def start_game(self, first="Ann", second="Bob"):
        """From the opening picture to the first turn in a game of two players to 1000."""
        page = self.page
        page.wait_for("Press any key to begin")
        page.reach_menu()
        page.keys("1")
        page.wait_for("Number of players ==>")
        page.type("2")
        page.keys(Keys.ENTER)
        page.wait_for("Player  1  ==>")
        page.type(first)
        page.keys(Keys.ENTER)
        page.wait_for("Player  2  ==>")
        page.type(second)
        page.keys(Keys.ENTER)
        page.wait_for("Are the names correct (Y/N)")
        page.type("y")
        page.until(lambda: "►" in page.rows()[10], "the target score's pointers")
        page.keys(Keys.ENTER)
        page.wait_for(first + " it's your roll")

    def roll(self):
        page = self.page
        page.keys(Keys.ENTER)
        page.until(lambda: page.rows()[9][34:49].strip() != "", "the dice of the roll")
        # Still for longer than a KAZOOT's window stays (a second, in which
        # the game takes no key), so the next key is never struck into it.
        return page.wait_still(quiet_ms=1200)

    def element_text(self, element_id):
        return self.page.run("const e = document.getElementById(arguments[0]); return e ? e.textContent : null",
                             element_id)

    def test_a_reload_mid_game_resumes_the_same_screen(self):
        page = self.page
        page.run("localStorage.clear(); sessionStorage.clear();")
        page.open()
        self.assertEqual(page.run("return document.getElementById('resume')"), None, "no saved game at first")
        self.start_game()
        self.roll()  # Ann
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
        self.assertIn("only when its player rolled", self.element_text("records-counts"))

    def test_a_second_tab_leaves_the_first_tabs_game_alone_until_it_takes_it_over(self):
        page = self.page
        driver = page.driver
        page.run("localStorage.clear(); sessionStorage.clear();")
        page.open()
        first_tab = driver.current_window_handle
        self.start_game()
        self.roll()  # Ann
        page.keys(Keys.DOWN, Keys.ENTER)  # Ann passes
        page.wait_for("Bob it's your roll")
        page.wait_still()
        saved = page.run("return localStorage.getItem('kazoot.savedGame')")
        self.assertIsNotNone(saved, "the first tab's game was not saved")

        driver.switch_to.new_window("tab")
        try:
            page.open()
            page.until(lambda: "another tab" in (self.element_text("records-message") or ""), "the other tab's note")
            self.assertIsNone(self.element_text("resume"), "the second tab offers to resume a game that plays")

            # Watched, the first tab's game shows here as each of its moves leaves it.
            page.run("document.getElementById('watch').click()")
            watched = self.element_text("watched-game")
            self.assertIn("Bob it's your roll", watched or "")
            second_tab = driver.current_window_handle
            driver.switch_to.window(first_tab)
            self.roll()  # Bob, in the first tab
            driver.switch_to.window(second_tab)
            page.until(lambda: self.element_text("watched-game") != watched, "the watched game to follow the move")
            watched = self.element_text("watched-game")
            saved = page.run("return localStorage.getItem('kazoot.savedGame')")
            page.run("document.getElementById('watch').click()")
            self.assertIsNone(self.element_text("watched-game"), "watching does not stop")
            self.start_game("Cy", "Di")
            self.roll()  # Cy
            self.assertEqual(page.run("return localStorage.getItem('kazoot.savedGame')"), saved,
                             "the second tab wrote over the first tab's game")
            page.keys("q")
            page.wait_for("Press Q again to Quit!")
            page.keys("q")
            page.wait_gone("it's your roll")
            self.assertEqual(page.run("return localStorage.getItem('kazoot.savedGame')"), saved,
                             "leaving the second tab's game removed the first tab's")

            # Asked, the second tab takes the game over and goes on with it.
            page.run("document.getElementById('take-over').click()")
            page.until(lambda: page.run("return !!window.kazootTest") and page.state()["pictures"] > 0 and
                       "\n".join(page.rows()) + "\n" == watched, "the game taken over as it was watched")
            page.keys("q")
            page.wait_for("Press Q again to Quit!")
            page.keys("q")
            page.wait_gone("it's your roll")
            self.assertIsNone(page.run("return localStorage.getItem('kazoot.savedGame')"),
                              "the tab that took the game over does not keep it")
        finally:
            driver.close()
            driver.switch_to.window(first_tab)
        page.until(lambda: "took this game over" in (self.element_text("records-message") or ""),
                   "the first tab's note that its game was taken over")
        self.roll()  # Bob, in the first tab that no longer owns the game
        self.assertIsNone(page.run("return localStorage.getItem('kazoot.savedGame')"),
                          "the first tab still writes the game it gave up")

    def test_nothing_in_the_history_stops_a_game(self):
        page = self.page
        good = ('{"v":1,"ended":"2026-12-18T21:05:33+01:00","target":1000,"turns":2,"rolls":3,"kazoots":0,'
                '"winner":1,"players":[{"name":"Ann","total":1050,"best":650,"turns":2,"kazoots":0}]}')
        unreadable = [
            '{"v":1,"ended":"x","target":1000,"winner":1,"players":[null]}',
            '{"v":1,"ended":"x","target":1000,"winner":1,"players":[{"name":null,"total":5}]}',
            '{"v":1,"ended":"x","target":1000,"winner":2,"players":[{"name":"Bo","total":5}]}',
            '{"v":1,"ended":"x","target":1000,"winner":1,"players":[{"name":"Bo","total":"5"}]}',
            '{"v":1,"ended":"x","target":1000,"winner":1,"players":[{"name":"a\\u001b[2J","total":5}]}',
            '{"v":1,"ended":"x","target":1000,"winner":1,"players":[]}',
            '{"v":1,"ended":7,"target":1000,"winner":1,"players":[{"name":"Bo","total":5}]}',
            'null',
            '[1]',
            'not json',
        ]
        later = '{"v":2,"players":"all new"}'
        page.run("localStorage.clear(); sessionStorage.clear();"
                 "localStorage.setItem('kazoot.history', arguments[0].join('\\n') + '\\n')",
                 [good, *unreadable, later])
        page.open()
        self.start_game()  # the first save rebuilds the tables
        self.assertIn("Ann         Ann 1050", self.element_text("history-table"))
        self.assertEqual(self.element_text("history-unreadable"),
                         f"{len(unreadable)} lines of the history could not be read and are left as they are.")
        self.assertEqual(page.console_errors(), [])

    def test_a_damaged_saved_game_is_set_aside_and_said_so(self):
        page = self.page
        page.run("localStorage.clear(); localStorage.setItem('kazoot.savedGame', 'kazoot saved game\\nbroken\\n');"
                 "sessionStorage.setItem('kazoot.resume', '1');")
        page.open()
        page.until(lambda: "could not be used" in (self.element_text("records-message") or ""), "the note")
        self.assertFalse(page.run("return document.getElementById('beside').hidden"), "the note is hidden")
        kept = page.run("return Object.keys(localStorage).filter((k) => k.startsWith('kazoot.savedGame.unreadable.'))"
                        ".map((k) => localStorage.getItem(k))")
        self.assertEqual(kept, ["kazoot saved game\nbroken\n"])


if __name__ == "__main__":
    browser.main()
