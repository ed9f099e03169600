"""Tones play on the page's audio clock once a key has let the page sound.

The page logs every tone with the audio-clock time it was scheduled for; a
run of tones must follow one another without a gap or an overlap, whatever
the moment the program woke to queue the next.
"""

import browser
from browser import Keys

TICK = 1 / 18.2  # the PC timer's clock tick, the unit of the game's tone lengths


class Tones(browser.PageTest):
    def assert_back_to_back(self, tones):
        for before, after in zip(tones, tones[1:]):
            self.assertAlmostEqual(after["start"], before["start"] + before["seconds"], delta=1e-6,
                                   msg=f"{before} then {after}")

    def test_the_roll_and_the_bell_sound_on_the_audio_clock(self):
        page = self.page
        self.assertIsNone(page.state()["audio"], "no sound before the first key")
        page.reach_menu()
        self.assertIsNotNone(page.state()["audio"], "the first key lets the page sound")
        page.keys("1")
        page.wait_for("Number of players ==>")
        page.type("1")
        page.keys(Keys.ENTER)
        page.wait_for("Player  1  ==>")
        page.type("Solo")
        page.keys(Keys.ENTER)
        page.wait_for("Are the names correct (Y/N)")
        bells = [tone for tone in page.run("return kazootTest.tones()") if tone["hz"] == 800 and tone["seconds"] == 0.25]
        self.assertEqual(len(bells), 1, "the confirmation's bell: 800 Hz for a quarter second")
        self.assertIsNotNone(bells[0]["start"])

        page.type("y")
        page.until(lambda: "►" in page.rows()[10], "the target score")
        page.keys(Keys.ENTER)
        page.wait_for("Solo it's your roll")
        page.wait_still()
        before = len(page.run("return kazootTest.tones()"))
        page.keys(Keys.ENTER)  # roll
        page.wait_still(500)
        run = page.run("return kazootTest.tones()")[before:]
        self.assertGreater(len(run), 3, "the roll's tone run")
        self.assertTrue(all(tone["start"] is not None for tone in run))
        # The roll's run: equal short tones, then the roll's own sounds after it.
        self.assert_back_to_back([tone for tone in run if abs(tone["seconds"] - run[0]["seconds"]) < 1e-9][:8])
        self.assertLessEqual(run[0]["seconds"], 2 * TICK)


if __name__ == "__main__":
    browser.main()
