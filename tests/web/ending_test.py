"""How the program ends on the page: the fatal report stays on the canvas.

The pictures are looked up among the program's own each time they are
shown, so forgetting one while the opening picture is up (a hook for tests)
makes the next load fail as a missing file does on a disk. The report is thrown through the
program's waits to its entry, so this also shows that C++ exceptions cross
the browser's turns intact.
"""

import browser
from browser import Keys


class FatalReport(browser.PageTest):
    def test_a_missing_picture_leaves_the_report_on_the_canvas(self):
        page = self.page
        page.wait_for("Press any key to begin")
        page.run("Module._kazoot_web_forget_picture(1)")  # bible.dat, second by name
        page.keys(Keys.SPACE)  # to the credits prompt
        page.wait_for("Press Return to see the credits.")
        page.keys(Keys.SPACE)  # past the credits, to the devotional picture
        page.wait_for("Hit any key to return to system")
        report = page.wait_still()
        self.assertTrue(any("File not found in module KAZOOT   at address 1200:0010" in row for row in report),
                        "\n".join(report))
        self.assertIsNone(page.state()["ended"], "the report waits for a key")

        page.keys("x")
        page.until(lambda: page.state()["ended"], "the program to end")
        ended = page.state()["ended"]
        self.assertEqual(ended["status"], 1)
        self.assertIn("bible.dat", ended["message"])
        self.assertEqual(page.driver.find_element("id", "status").text, ended["message"])
        self.assertEqual(page.driver.find_element("id", "again").text, "Start again")
        rows = page.rows()
        self.assertTrue(any("Hit any key to return to system" in row for row in rows), "the report left the canvas")

        queued = len(page.run("return kazootTest.keys()"))
        page.keys("y", Keys.ARROW_UP)
        self.assertEqual(len(page.run("return kazootTest.keys()")), queued, "keys after the end reach nothing")
        self.assertEqual(page.rows(), rows)


if __name__ == "__main__":
    browser.main()
