"""The screen's size and sharpness on desktops, phones and tablets.

The picture takes the largest size that fits what the page leaves it: a whole
factor of device pixels when that fills 90 % of the width or height, else the
exact fit, enlarged pixel for pixel to the whole factor above and then
reduced linearly, so that every cell keeps its width and only edges blend.
The canvas's own pixels are read back and judged here; screen_test finds the
rasterizer's picture in screenshots at whole factors.
"""

import browser

# The VGA's sixteen colours (console/pc_colors.h).
PALETTE = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0), (170, 170, 170),
    (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85),
    (255, 255, 255),
]

# Reads the canvas: how many colours, how many pixels are exact palette
# colours, and how many are no blend of the VGA pixels they show (a channel
# outside the range of the 3 x 3 picture pixels around the one under the
# pixel's centre): blur wider than a pixel, ringing, shifted colours.
COLOURS = """
const canvas = document.getElementById('screen');
const {width, height} = canvas;
const data = canvas.getContext('2d').getImageData(0, 0, width, height).data;
const source = kazootTest.picture();
const picture = source.getContext('2d').getImageData(0, 0, source.width, source.height).data;
const palette = new Set(arguments[0].map(([r, g, b]) => (r << 16) | (g << 8) | b));
const colours = new Set();
let exact = 0, strays = 0;
for (let y = 0; y < height; y++) {
  for (let x = 0; x < width; x++) {
    const i = (y * width + x) * 4;
    const c = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    colours.add(c);
    if (palette.has(c)) { exact++; continue; }
    const px = Math.floor((x + 0.5) * source.width / width), py = Math.floor((y + 0.5) * source.height / height);
    let stray = false;
    for (let k = 0; k < 3; k++) {
      let low = 255, high = 0;
      for (let dy = -1; dy <= 1; dy++) for (let dx = -1; dx <= 1; dx++) {
        const sx = Math.min(source.width - 1, Math.max(0, px + dx));
        const sy = Math.min(source.height - 1, Math.max(0, py + dy));
        const value = picture[(sy * source.width + sx) * 4 + k];
        low = Math.min(low, value);
        high = Math.max(high, value);
      }
      if (data[i + k] < low - 2 || data[i + k] > high + 2) stray = true;
    }
    if (stray) strays++;
  }
}
return {colours: colours.size, exactShare: exact / (width * height), strays};
"""

# Over black and white cells, the width of each white cell along a row and
# the height of each along a column, as the canvas shows them: the light
# between the middles of the two black cells beside it. Returns the largest
# distance from the exact cell size in device pixels, across and down.
EVENNESS = """
kazootTest.paintCheckerboard();
const canvas = document.getElementById('screen');
const {width, height} = canvas;
const data = canvas.getContext('2d').getImageData(0, 0, width, height).data;
const light = (x, y) => data[(y * width + x) * 4] / 255;
function worst(length, cell, sample) {
  const size = cell * length / (cell === 9 ? 720 : 400);
  let most = 0;
  for (let k = 2; (k + 1) * size + size / 2 < length; k += 2) {
    const from = Math.round((k - 0.5) * size), to = Math.round((k + 1.5) * size);
    let sum = 0;
    for (let p = from; p < to; p++) sum += sample(p);
    most = Math.max(most, Math.abs(sum - size));
  }
  return most;
}
return {across: worst(width, 9, (x) => light(x, Math.floor(height / 50))),
        down: worst(height, 16, (y) => light(Math.floor(width / 160), y)),
        cellWidth: 9 * width / 720};
"""

# Whether anything but the canvas is hit anywhere over the picture, on a
# grid of points, and whether the page could scroll.
COVERED = """
const box = document.getElementById('screen').getBoundingClientRect();
const hits = [];
for (let i = 1; i < 20; i++) for (let j = 1; j < 12; j++) {
  const x = box.left + box.width * i / 20, y = box.top + box.height * j / 12;
  const hit = document.elementFromPoint(x, y);
  if (hit && hit.id !== 'screen') hits.push(hit.id || hit.tagName);
}
const page = document.scrollingElement;
return {hits, scrolls: page.scrollHeight > innerHeight || page.scrollWidth > innerWidth,
        screen: box.toJSON(), view: [innerWidth, innerHeight],
        keys: Array.from(document.querySelectorAll('.key'), (k) => k.getBoundingClientRect().toJSON())
                   .filter((r) => r.width > 0)};
"""


class Scale(browser.PageTest):
    def settle_at(self, width, height, density, mobile=False, touch=False):
        page = self.page
        page.emulate(width, height, density, mobile, touch)
        page.open()
        page.wait_still()
        return page.state()

    def assert_sharp(self, what):
        result = self.page.run("return (() => {" + COLOURS + "})(...arguments)", PALETTE)
        self.assertEqual(result["strays"], 0, f"{what}: colours that blend no neighbours: {result}")
        return result

    def assert_even(self, what, limit=0.3):
        result = self.page.run(EVENNESS)
        self.assertLess(max(result["across"], result["down"]), limit, f"{what}: cells of uneven size: {result}")
        return result

    def assert_uncovered(self, what):
        covered = self.page.run(COVERED)
        self.assertEqual(covered["hits"], [], f"{what}: something stands over the picture")
        self.assertFalse(covered["scrolls"], f"{what}: the page scrolls")
        return covered

    def test_a_desktop_display_is_filled_sharply(self):
        # Each display size: whole factors would leave more than a quarter of it.
        for width, height in [(1366, 768), (1280, 800), (1920, 1080), (2560, 1440)]:
            with self.subTest(display=f"{width}x{height}"):
                state = self.settle_at(width, height, 1)
                covered = self.assert_uncovered(f"{width}x{height}")
                box = covered["screen"]
                share_across, share_down = box["width"] / width, box["height"] / height
                self.assertTrue(state["sharp"], f"{width}x{height} drawn at a whole factor: {state}")
                self.assertGreater(max(share_across, share_down), 0.9,
                                   f"{width}x{height}: the picture fills {share_across:.0%} x {share_down:.0%}")
                colours = self.assert_sharp(f"{width}x{height}")
                evenness = self.assert_even(f"{width}x{height}")
                print(f"{width}x{height}: scale {state['scale']:.3f}, {share_across:.1%} of the width, "
                      f"{share_down:.1%} of the height; {colours['colours']} colours, "
                      f"{colours['exactShare']:.1%} of pixels exact palette colours; cells within "
                      f"{max(evenness['across'], evenness['down']):.3f} px of {evenness['cellWidth']:.3f}")

    def test_a_whole_factor_that_fills_nine_tenths_is_kept_pixel_for_pixel(self):
        # (CSS width, height, density) -> the whole factor
        for (width, height, density), factor in [((740, 900, 1), 1), ((1460, 1400, 1), 2), ((740, 900, 2), 2)]:
            with self.subTest(width=width, height=height, density=density):
                state = self.settle_at(width, height, density)
                self.assertFalse(state["sharp"])
                self.assertEqual(state["scale"], factor)
                colours = self.assert_sharp(f"{width}x{height}@{density}")
                self.assertEqual(colours["exactShare"], 1.0, f"blended pixels at a whole factor: {colours}")

    def test_phones_and_tablets_fill_the_width_with_even_cells_and_keys_beside(self):
        # (CSS width, height, density, where the touch keys stand)
        for width, height, density, keys in [
            (390, 844, 3, "below"),   # a phone, portrait
            (844, 390, 3, "sides"),   # on its side
            (820, 1180, 2, "below"),  # a tablet
            (1180, 820, 2, "sides"),
        ]:
            what = f"{width}x{height}@{density}"
            with self.subTest(device=what):
                state = self.settle_at(width, height, density, mobile=True, touch=True)
                self.assertTrue(state["touchKeys"], what)
                covered = self.assert_uncovered(what)
                screen = covered["screen"]
                for key in covered["keys"]:
                    if keys == "below":
                        self.assertGreaterEqual(key["top"], screen["bottom"], f"{what}: a key not below the picture")
                    else:
                        self.assertTrue(key["right"] <= screen["left"] or key["left"] >= screen["right"],
                                        f"{what}: a key not beside the picture")
                if keys == "below":
                    self.assertGreater(screen["width"] / width, 0.95, f"{what}: the picture does not fill the width")
                self.assert_sharp(what)
                evenness = self.assert_even(what)
                print(f"{what}: scale {state['scale']:.3f} ({'sharp' if state['sharp'] else 'whole'}), "
                      f"{screen['width'] / width:.1%} of the width; cells within "
                      f"{max(evenness['across'], evenness['down']):.3f} px of {evenness['cellWidth']:.3f}")

    def test_the_4_to_3_shape_is_scaled_sharply_too(self):
        page = self.page
        page.emulate(1280, 1024, 1, False, False)
        page.driver.get(page.url + "?aspect=4:3")
        page.until(lambda: page.state()["pictures"] > 0, "the first picture")
        page.wait_still()
        state = page.state()
        self.assertAlmostEqual(state["deviceWidth"] / state["deviceHeight"], 4 / 3, delta=0.01)
        self.assert_sharp("4:3")
        self.assert_even("4:3")


if __name__ == "__main__":
    browser.main()
