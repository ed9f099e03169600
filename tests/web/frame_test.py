"""The page around the game: its name and how to start, the keys and the
credits folded away, the mute switch, the licence files beside the page, the
leave prompt during a game, valid HTML and WCAG 2.1 AA for its own text and
controls (the game's picture is prescribed, and exempt).
"""

import os
import shutil
import subprocess
import urllib.request

import browser
from browser import Keys

TIDY = shutil.which("tidy")

# Whether something stands over the picture.
OVER_PICTURE = """
const box = document.getElementById('screen').getBoundingClientRect();
for (let i = 1; i < 16; i++) for (let j = 1; j < 10; j++) {
  const hit = document.elementFromPoint(box.left + box.width * i / 16, box.top + box.height * j / 10);
  if (hit && hit.id !== 'screen') return hit.id || hit.tagName;
}
return null;
"""

# Every piece of the page's own text and every control, as WCAG 2.1 AA asks:
# text contrast 4.5:1 (3:1 when large), controls' edges and the focus ring
# 3:1 against what is around them, a name for every control.
WCAG = """
function rgb(colour) {
  const m = colour.match(/rgba?\\(([\\d.]+), ([\\d.]+), ([\\d.]+)(?:, ([\\d.]+))?\\)/);
  return m ? {r: +m[1], g: +m[2], b: +m[3], a: m[4] === undefined ? 1 : +m[4]} : null;
}
function luminance({r, g, b}) {
  const f = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
}
function contrast(a, b) {
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}
function background(element) {
  for (let e = element; e; e = e.parentElement) {
    const c = rgb(getComputedStyle(e).backgroundColor);
    if (c && c.a > 0) return c;
  }
  return {r: 255, g: 255, b: 255};
}
const visible = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
const problems = [];
for (const e of document.body.querySelectorAll('*')) {
  if (!visible(e) || e.closest('canvas, noscript, #printed-form')) continue;
  const style = getComputedStyle(e);
  const ownText = Array.from(e.childNodes).some((n) => n.nodeType === 3 && n.textContent.trim() !== '');
  if (ownText) {
    const size = parseFloat(style.fontSize), bold = parseInt(style.fontWeight, 10) >= 700;
    const large = size >= 24 || (bold && size >= 18.66);
    const ratio = contrast(rgb(style.color), background(e));
    if (ratio < (large ? 3 : 4.5)) problems.push(`text of ${e.id || e.tagName}: ${ratio.toFixed(2)}:1`);
  }
  if (e.matches('button, a, input')) {
    const name = (e.getAttribute('aria-label') || e.textContent || (e.labels && e.labels[0] && e.labels[0].textContent) || '').trim();
    if (!name) problems.push(`${e.id || e.tagName} has no name`);
    if (e.matches('button, input')) {
      const edge = contrast(rgb(style.borderTopColor), background(e.parentElement));
      if (edge < 3) problems.push(`edge of ${e.id || e.tagName}: ${edge.toFixed(2)}:1`);
    }
  }
}
return problems;
"""

# The focus ring of each of the page's controls, reached with Tab as a keyboard user does.
FOCUS_RING = """
const e = document.activeElement;
const style = getComputedStyle(e);
return {id: e.id || e.tagName, outline: style.outlineStyle, width: parseFloat(style.outlineWidth), colour: style.outlineColor};
"""


class Frame(browser.PageTest):
    def click(self, element_id):
        self.page.driver.find_element("id", element_id).click()

    def test_the_page_names_the_game_and_says_how_to_start(self):
        page = self.page
        self.assertEqual(page.driver.title, "Kazoot")
        self.assertEqual(page.driver.find_element("tag name", "h1").text, "Kazoot")
        how = page.driver.find_element("id", "how").text
        self.assertIn("press any key", how)
        self.assertIn("1 at the menu", how)

    def test_the_keys_and_the_credits_fold_out_beside_the_picture_never_over_it(self):
        page = self.page
        for button, panel, shows in [
            ("keys-button", "keys-panel", "Are the names correct (Y/N)"),
            ("credits-button", "credits-panel", "CC BY-SA 4.0"),
        ]:
            with self.subTest(panel=panel):
                element = page.driver.find_element("id", panel)
                self.assertFalse(element.is_displayed(), "folded out by default")
                width = page.state()["deviceWidth"]
                self.click(button)
                page.until(lambda: element.is_displayed(), f"{panel} to fold out")
                self.assertIn(shows, element.text)
                self.assertEqual(page.driver.find_element("id", button).get_attribute("aria-expanded"), "true")
                self.assertIsNone(page.run(OVER_PICTURE), "the panel stands over the picture")
                self.assertLess(page.state()["deviceWidth"], width, "the picture kept the panel's room")
                self.assertEqual(page.run("return document.activeElement.tagName"), "BODY",
                                 "a click on the button took the keys from the game")
                self.click(button)
                page.until(lambda: not element.is_displayed(), f"{panel} to fold away")
        rows = page.driver.find_elements("css selector", "#keys-panel tbody tr")
        self.assertEqual(len(rows), 11, "a row for each screen, as in the README")

    def test_the_credits_name_the_font_as_its_licence_asks_and_its_files_are_beside_the_page(self):
        page = self.page
        self.click("credits-button")
        credits = page.driver.find_element("id", "credits-panel").text
        for words in ("MIT licence", "Px437 IBM VGA 8x16", "VileR", "2015-2016", "CC BY-SA 4.0", "Changes"):
            self.assertIn(words, credits)
        links = {a.get_attribute("href") for a in page.driver.find_elements("css selector", "#credits-panel a")}
        self.assertIn("https://creativecommons.org/licenses/by-sa/4.0/", links)
        self.assertIn("https://int10h.org/oldschool-pc-fonts/", links)
        # (file, words it must hold)
        for name, words in [
            ("LICENSE.txt", ["MIT License", "Permission is hereby granted"]),
            ("LICENSE-font.txt", ["Attribution-ShareAlike 4.0 International"]),
            ("CREDITS.txt", ["Title:", "Author:  VileR", "Source:", "Licence: Creative Commons", "Changes:"]),
        ]:
            with self.subTest(file=name):
                self.assertIn(page.url + name, links, "the credits do not link the file")
                with urllib.request.urlopen(page.url + name, timeout=10) as response:
                    text = response.read().decode("utf-8")
                for word in words:
                    self.assertIn(word, text)

    def test_the_mute_switch_silences_the_game_and_is_remembered(self):
        page = self.page
        self.click("mute")
        self.assertEqual(page.driver.find_element("id", "mute").get_attribute("aria-pressed"), "true")
        page.open()  # remembered
        self.assertTrue(page.state()["muted"])
        page.reach_menu()
        page.keys("1")
        page.wait_for("Number of players ==>")
        page.type("1")
        page.keys(Keys.ENTER)
        page.wait_for("Player  1  ==>")
        page.type("Solo")
        page.keys(Keys.ENTER)
        page.wait_for("Are the names correct (Y/N)")
        bells = [tone for tone in page.run("return kazootTest.tones()") if tone["hz"] == 800]
        self.assertEqual(len(bells), 1, "the game still rings its bell")
        self.assertIsNone(bells[0]["start"], "a muted page sounded the bell")
        self.assertIsNone(page.state()["audio"], "a muted page started its audio")
        self.click("mute")
        self.assertFalse(page.state()["muted"])

    def test_leaving_during_a_game_asks_first(self):
        # chromedriver answers a leave prompt itself, so the test asks the
        # page what the browser asks it when leaving: whether to stop and ask.
        page = self.page
        asks = ("const leaving = new Event('beforeunload', {cancelable: true});"
                " window.dispatchEvent(leaving); return leaving.defaultPrevented;")
        page.reach_menu()
        self.assertFalse(page.run(asks), "at the menu no game is lost")
        page.keys("1")
        page.wait_for("Number of players ==>")
        self.assertTrue(page.run(asks), "the player entry does not ask before leaving")
        self.assertTrue(page.run("return navigator.userActivation.hasBeenActive"),
                        "without a key struck the browser would not ask")

    def test_the_page_validates(self):
        if not TIDY:
            self.skipTest("tidy missing (scripts/setup installs it)")
        result = subprocess.run([TIDY, "-q", "-e", "--show-warnings", "yes", os.path.join(browser.SITE, "index.html")],
                                capture_output=True, text=True, timeout=30)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

    def test_its_own_text_and_controls_meet_wcag_aa(self):
        page = self.page
        self.assertEqual(page.run("return document.documentElement.lang"), "en")
        for state in ("folded", "open", "touch keys"):
            with self.subTest(state=state):
                if state == "open":
                    self.click("keys-button")
                    self.click("credits-button")
                if state == "touch keys":
                    self.click("touch-toggle")
                self.assertEqual(page.run(WCAG), [])
        # Every control of the page is reached with Tab and shows where the focus is.
        page.open()
        page.run("document.getElementById('touch-toggle').focus()")
        seen = []
        for _ in range(8):
            ring = page.run(FOCUS_RING)
            if ring["id"] in seen or ring["id"] == "BODY":
                break
            seen.append(ring["id"])
            self.assertEqual(ring["outline"], "solid", f"{ring['id']} shows no focus")
            self.assertGreaterEqual(ring["width"], 2, ring)
            page.keys(Keys.TAB)
        for control in ("touch-toggle", "mute", "keys-button", "credits-button"):
            self.assertIn(control, seen)
        page.keys(Keys.ESCAPE)  # the keys go back to the game
        self.assertEqual(page.run("return document.activeElement.tagName"), "BODY")


if __name__ == "__main__":
    browser.main()
