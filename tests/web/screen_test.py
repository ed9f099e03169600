"""The canvas shows the rasterizer's picture of the grid, pixel for pixel.

The grid is read back from the page; the native picture tool (kazoot-image,
named by KAZOOT_IMAGE_TOOL) draws it in both blink phases, and finds one of
them in a screenshot of the page at a whole scale, every pixel equal.
"""

import os
import re
import shutil
import struct
import subprocess
import tempfile
import time

import browser

TOOL = os.environ.get("KAZOOT_IMAGE_TOOL", "")
BLINK_HALF_PERIOD = 16 / (28_322_000 / (900 * 449))  # 16 frames of the VGA's 70 Hz text mode


def picture_file(cells):
    """A screen image file of the cells: the 7-byte header, then 4000 bytes."""
    header = bytes([0xFD, 0x00, 0xB8]) + struct.pack("<HH", 0, 4000)
    return header + b"".join(struct.pack("<H", cell) for cell in cells)


class CanvasPixels(browser.PageTest):
    viewport = (740, 900, 1.0)  # the screen at 1 x, which fills nine tenths of the width

    def setUp(self):
        if not os.access(TOOL, os.X_OK):
            self.skipTest("KAZOOT_IMAGE_TOOL does not name the built kazoot-image")
        super().setUp()
        self.folder = tempfile.mkdtemp(prefix="kazoot-screen-")

    def tearDown(self):
        if os.environ.get("KAZOOT_WEB_KEEP"):
            print("pictures kept in", self.folder)
        else:
            shutil.rmtree(self.folder, ignore_errors=True)

    def tool(self, *args):
        return subprocess.run([TOOL, *args], capture_output=True, text=True, timeout=60)

    def expected_pictures(self, cells, name):
        """The grid drawn by the native rasterizer: blink shown, blink hidden."""
        dat = os.path.join(self.folder, name + ".dat")
        with open(dat, "wb") as out:
            out.write(picture_file(cells))
        shown, hidden = (os.path.join(self.folder, f"{name}-{phase}.png") for phase in ("on", "off"))
        for args in ((dat, shown), ("--blink-off", dat, hidden)):
            result = self.tool("png", *args)
            self.assertEqual(result.returncode, 0, result.stderr)
        return shown, hidden

    def assert_page_shows_grid(self, name, scale):
        page = self.page
        before = page.wait_still()
        cells = page.grid()["cells"]
        shot = os.path.join(self.folder, name + "-shot.png")
        page.screenshot(shot)  # the whole page: the tool finds the screen in it
        self.assertEqual(page.rows(), before, "the screen changed while it was photographed")
        result = self.tool("compare", shot, *self.expected_pictures(cells, name))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        found = re.search(r"at scale (\d+)", result.stdout)
        self.assertEqual(int(found.group(1)), scale, result.stdout)

    def test_each_page_size_shows_the_screen_at_the_largest_whole_scale_that_fits(self):
        # (CSS width, CSS height, device pixels per CSS pixel) -> screen pixels per VGA pixel;
        # each whole factor fills nine tenths of the width (scale_test has the sizes between)
        cases = [
            ((740, 900, 1.0), 1),
            ((1460, 1400, 1.0), 2),
            ((740, 900, 2.0), 2),  # a high-density display: whole device pixels
            ((2180, 2000, 1.0), 3),
        ]
        for (width, height, density), scale in cases:
            with self.subTest(width=width, height=height, density=density):
                self.page.set_viewport(width, height, density)
                self.page.open()
                self.page.until(lambda: self.page.state()["scale"] == scale, f"scale {scale}")
                css_width = self.page.run("return document.getElementById('screen').getBoundingClientRect().width")
                self.assertEqual(css_width * density, 720 * scale)
                self.assert_page_shows_grid(f"opening-{width}x{height}@{density}", scale)
        self.page.set_viewport(*self.viewport)

    def test_a_played_screen_matches_the_rasterizer(self):
        self.page.reach_menu()
        self.page.keys("1")
        self.page.wait_for("Number of players ==>")
        self.assert_page_shows_grid("player-count", 1)

    def test_blinking_text_turns_on_and_off_on_the_vga_beat(self):
        page = self.page
        page.wait_for("Press any key to begin")
        changes, last = [], page.grid()["blinkOn"]
        end = time.monotonic() + 2.0
        while time.monotonic() < end:
            phase = page.run("return kazootTest.grid().blinkOn")
            if phase != last:
                changes.append(time.monotonic())
                last = phase
            time.sleep(0.01)
        gaps = [b - a for a, b in zip(changes, changes[1:])]
        self.assertGreaterEqual(len(changes), 6, "the opening picture's blinking text did not blink")
        average = sum(gaps) / len(gaps)
        self.assertAlmostEqual(average, BLINK_HALF_PERIOD, delta=0.03, msg=f"blink phases last {gaps}")


if __name__ == "__main__":
    browser.main()
