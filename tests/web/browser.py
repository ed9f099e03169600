"""The page in headless Chromium for the browser tests.

A test module serves the built page folder on 127.0.0.1, opens it in Debian's
Chromium through chromium-driver, presses keys as a player does and reads the
screen back through the page's kazootTest functions. Every wait polls against
a deadline; nothing sleeps a fixed time to wait for the game.

Run a test module as  python3 tests/web/NAME_test.py SITE_FOLDER  (CTest does).
Without Chromium, its driver or selenium the module exits 77: skipped.
"""

import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time
import unittest

SKIPPED = 77  # CTest's SKIP_RETURN_CODE for these tests

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
except ImportError:  # reported by main()
    webdriver = None
    Keys = None

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
CHROMEDRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
DEADLINE_SECONDS = float(os.environ.get("KAZOOT_WEB_DEADLINE", "15"))

SITE = None  # the page folder, set by main()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves the page folder without logging every request."""

    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def log_message(self, *args):
        pass


class QuietServer(http.server.ThreadingHTTPServer):
    """Says nothing when the browser drops a connection it no longer needs."""

    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def serve(folder):
    """Serves `folder` on 127.0.0.1 at a free port; returns (server, url)."""
    server = QuietServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


class Page:
    """One Chromium with the page open. Keys go to the page as key events. The page comes from
    a static server of its own on `folder`, or from `url` (a kazoot-server's, say) when given;
    `arguments` go to Chromium besides its usual ones."""

    def __init__(self, width=900, height=600, scale=1.0, folder=None, url=None, arguments=()):
        self.server, self.url = (None, url) if url else serve(folder or SITE)
        self.profile = tempfile.mkdtemp(prefix="kazoot-web-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in (
            "--headless=new",
            "--disable-gpu",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-dev-shm-usage",  # a container's small /dev/shm would crash the tab
            "--force-color-profile=srgb",  # screenshots in the page's own colours
            "--autoplay-policy=no-user-gesture-required",
            f"--user-data-dir={self.profile}",
            "--window-size=1200,900",
            *arguments,
        ):
            options.add_argument(argument)
        if os.geteuid() == 0:  # Chromium's sandbox refuses to run as root
            options.add_argument("--no-sandbox")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.set_viewport(width, height, scale)

    def close(self):
        try:
            self.driver.quit()
        finally:
            if self.server:
                self.server.shutdown()
                self.server.server_close()
            shutil.rmtree(self.profile, ignore_errors=True)

    def set_viewport(self, width, height, scale=1.0):
        """The page's size in CSS pixels and device pixels per CSS pixel."""
        self.driver.execute_cdp_cmd(
            "Emulation.setDeviceMetricsOverride",
            {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": False},
        )

    def emulate(self, width, height, scale, mobile=True, touch=True):
        """A phone or tablet: its size, density and touch screen, as Chromium's mobile emulation gives them."""
        self.driver.execute_cdp_cmd(
            "Emulation.setDeviceMetricsOverride",
            {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile},
        )
        self.driver.execute_cdp_cmd(
            "Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5 if touch else 1}
        )

    def centre_of(self, selector):
        """The centre of the first element matching a CSS selector, in CSS pixels of the viewport."""
        rect = self.run("return document.querySelector(arguments[0]).getBoundingClientRect().toJSON()", selector)
        return rect["left"] + rect["width"] / 2, rect["top"] + rect["height"] / 2

    def touch_down(self, x, y):
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})

    def touch_up(self):
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def tap(self, selector):
        """A finger's tap at the centre of an element."""
        self.touch_down(*self.centre_of(selector))
        self.touch_up()

    def tap_key(self, name):
        """Taps a touch key by its name: return, space, escape, up, down, left, right or its letter or digit."""
        self.tap(f"#key-{name}")

    def open(self):
        """Loads the page afresh and waits for its first picture."""
        self.driver.get(self.url)
        self.until(lambda: self.state()["pictures"] > 0, "the first picture")

    def run(self, script, *args):
        return self.driver.execute_script(script, *args)

    def state(self):
        return self.run("return window.kazootTest ? kazootTest.state() : {pictures: 0}")

    def grid(self):
        return self.run("return kazootTest.grid()")

    def rows(self):
        return self.grid()["rows"]

    def screen(self):
        return "\n".join(self.rows())

    def find_text(self, selector):
        """The text of the first element matching a CSS selector."""
        return self.run("return document.querySelector(arguments[0]).textContent", selector)

    def shows(self, text):
        return text in self.screen()

    def until(self, condition, what, seconds=DEADLINE_SECONDS):
        """Polls `condition` until it holds; fails with the screen if it never does."""
        end = time.monotonic() + seconds
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > end:
                raise AssertionError(f"timed out waiting for {what}; the screen:\n{self.safe_screen()}")
            time.sleep(0.02)

    def safe_screen(self):
        try:
            return self.screen()
        except Exception as error:  # the page itself may be what failed
            return f"(no screen: {error})"

    def wait_for(self, text, seconds=DEADLINE_SECONDS):
        self.until(lambda: self.shows(text), repr(text), seconds)

    def wait_gone(self, text, seconds=DEADLINE_SECONDS):
        self.until(lambda: not self.shows(text), f"{text!r} to go", seconds)

    def wait_change(self, before, seconds=DEADLINE_SECONDS):
        self.until(lambda: self.rows() != before, "the screen to change", seconds)

    def wait_still(self, quiet_ms=300, seconds=DEADLINE_SECONDS):
        """The rows once they have stayed the same for `quiet_ms`."""
        end = time.monotonic() + seconds
        last, since = self.rows(), time.monotonic()
        while True:
            time.sleep(0.02)
            now = self.rows()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet_ms / 1000:
                return now
            if time.monotonic() > end:
                raise AssertionError("timed out waiting for the screen to settle:\n" + "\n".join(now))

    def keys(self, *keys):
        """Presses keys one after another: selenium Keys or characters."""
        for key in keys:
            ActionChains(self.driver).send_keys(key).perform()

    def type(self, text):
        self.keys(*text)

    def reach_menu(self):
        """From the opening picture to the settled menu, as a player goes."""
        before = self.wait_still()
        self.keys(Keys.SPACE)
        self.wait_change(before)
        if self.shows("Press Return to see the credits."):
            self.keys(Keys.SPACE)
            self.wait_gone("Press Return to see the credits.")
        before = self.wait_still()
        self.keys(Keys.SPACE)
        self.wait_change(before)
        return self.wait_still()

    def screenshot(self, path, element_id=None):
        """Saves what the page shows (or one element of it), in device pixels, as a PNG file."""
        target = self.driver.find_element("id", element_id) if element_id else self.driver
        with open(path, "wb") as out:
            out.write(target.screenshot_as_png if element_id else target.get_screenshot_as_png())

    def console_errors(self):
        """The page's errors; the 404 a static host answers to the page's look for kazoot-server
        (/api/server, which offers rooms where it answers) is expected, not one."""
        return [entry["message"] for entry in self.driver.get_log("browser")
                if entry["level"] == "SEVERE" and not ("/api/server " in entry["message"] and " 404 " in entry["message"])]


class PageTest(unittest.TestCase):
    """A test case with one Chromium for the whole class, opened afresh per test."""

    viewport = (900, 600, 1.0)

    @classmethod
    def setUpClass(cls):
        cls.page = Page(*cls.viewport)

    @classmethod
    def tearDownClass(cls):
        cls.page.close()

    def setUp(self):
        self.page.open()


def main():
    """Runs the calling module's tests against the page folder in argv[1]."""
    global SITE
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], "index.html")):
        print("usage: python3 TEST.py SITE_FOLDER (the folder scripts/web builds)", file=sys.stderr)
        sys.exit(2)
    SITE = os.path.abspath(sys.argv.pop(1))
    missing = [name for name, there in (("selenium", webdriver), ("chromium", os.access(CHROMIUM, os.X_OK)),
                                        ("chromedriver", os.access(CHROMEDRIVER, os.X_OK))) if not there]
    if missing:
        print("skipped: " + ", ".join(missing) + " missing (scripts/setup installs them)")
        sys.exit(SKIPPED)
    unittest.main(module="__main__", verbosity=2)
