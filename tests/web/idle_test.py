"""A tab left waiting costs next to nothing, and timed screens still keep time.

The page's wait is wrapped to count how often the program hands the browser
its turn and wakes again.
"""

import time

import browser
from browser import Keys

COUNT_WAITS = """
window.kazootWaits = 0;
const wait = kazootPage.wait;
kazootPage.wait = function (ms) { window.kazootWaits += 1; return wait.call(kazootPage, ms); };
"""


class Idle(browser.PageTest):
    def waits_over(self, seconds):
        before = self.page.run("return kazootWaits")
        time.sleep(seconds)
        return self.page.run("return kazootWaits") - before

    def test_the_menu_sleeps_until_a_key_and_the_credits_keep_their_pace(self):
        page = self.page
        page.reach_menu()
        page.wait_still(500)
        page.run(COUNT_WAITS)
        self.assertEqual(self.waits_over(1.5), 0, "the menu woke with no key struck")
        page.keys(Keys.ARROW_UP)  # read and thrown away by the menu
        self.assertLessEqual(self.waits_over(0.5), 3, "one key costs a pass or two of the menu")
        self.assertTrue(page.shows("Press 1, 2 or 3"))

    def test_a_timed_pause_ends_on_its_own(self):
        page = self.page
        page.wait_for("Press any key to begin")
        page.keys(Keys.SPACE)
        page.wait_for("Press Return to see the credits.")
        page.keys(Keys.ENTER)  # the credits at their reading pace, a line every half second
        page.wait_gone("Press Return to see the credits.")
        start = page.rows()
        page.until(lambda: page.rows() != start, "the credits to move on with no key", 3)


if __name__ == "__main__":
    browser.main()
