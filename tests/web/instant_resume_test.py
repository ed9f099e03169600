"""On the page, ?instant holds after "Resume the game" as it does in the
terminal and the window: a game of two computer players saved at its first
turn is resumed twice, at a person's pace and at the instant pace. From the
same saved game the dice and the moves are the same, so the instant run
reaches the same number of rolls sooner, by a pause for each key."""

import time

import browser
from browser import Keys

ROLLS = 3  # rolls to time from the resume on
KEY_PAUSE = 0.33  # a computer player's pause before each key at a person's pace

# The rolls thrown so far in the saved game: the third value of each player line.
ROLLS_SAVED = """
const text = localStorage.getItem('kazoot.savedGame') || '';
let rolls = 0;
for (const line of text.split('\\n')) {
  const fields = line.split(' ');
  if (fields[0] === 'player') rolls += Number(fields[3]);
}
return text ? rolls : -1;"""


class InstantAfterResume(browser.PageTest):
    def first_turn_of_two_computers(self):
        """The saved game of two easy computer players at their first turn."""
        page = self.page
        page.run("localStorage.clear(); sessionStorage.clear();")
        page.open()
        page.reach_menu()
        page.keys("1")
        page.wait_for("Number of players ==>")
        page.type("2")
        page.keys(Keys.ENTER)
        for seat in (1, 2):
            page.wait_for(f"Player  {seat}  ==>")
            page.keys(Keys.F2)
            page.wait_for(f"Player  {seat}  ==> Easy")
            page.keys(Keys.ENTER)
        page.wait_for("Are the names correct (Y/N)")
        page.type("y")
        page.until(lambda: "►" in page.rows()[10], "the target score's pointers")
        page.keys(Keys.ENTER)
        page.until(lambda: page.run(ROLLS_SAVED) >= 0, "the first saved game")
        return page.run("return localStorage.getItem('kazoot.savedGame')")

    def seconds_to_rolls(self, saved, query):
        """Resume `saved` on the page loaded with `query`; the seconds until ROLLS more rolls are saved."""
        page = self.page
        page.driver.get("about:blank")  # the game that made it stops writing
        page.driver.get(page.url + "?nothing")
        page.run("localStorage.setItem('kazoot.savedGame', arguments[0]); sessionStorage.setItem('kazoot.resume', '1');",
                 saved)
        rolls = page.run(ROLLS_SAVED)
        started = time.monotonic()
        page.driver.get(page.url + query)
        page.until(lambda: page.run(ROLLS_SAVED) >= rolls + ROLLS, f"{ROLLS} rolls after the resume", 60)
        return time.monotonic() - started

    def test_the_instant_pace_holds_for_a_resumed_game(self):
        saved = self.first_turn_of_two_computers()
        paced = self.seconds_to_rolls(saved, "?resumed")
        instant = self.seconds_to_rolls(saved, "?instant")
        print(f"{ROLLS} rolls on the page: {paced:.2f} s at a person's pace, {instant:.2f} s at the instant pace")
        self.assertGreaterEqual(paced - instant, ROLLS * KEY_PAUSE * 0.75,
                                f"?instant after a resume saved {paced - instant:.2f} s over {ROLLS} rolls")


if __name__ == "__main__":
    browser.main()
