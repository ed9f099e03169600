"""The page after one visit: it starts with the network cut off, from its
service worker's cache, and a new version of the page replaces the old one
whole, never while a game runs.
"""

import os
import re
import shutil
import tempfile

import browser
from browser import Keys

PHONE = (390, 844, 3)

# Resolves once the page is controlled by a worker whose cache holds every file it lists.
CACHED = """
const done = arguments[arguments.length - 1];
(async () => {
  if (!navigator.serviceWorker.controller) return done(false);
  const names = (await caches.keys()).filter((name) => name.startsWith('kazoot-'));
  if (names.length !== 1) return done(false);
  const kept = await (await caches.open(names[0])).keys();
  done(kept.length >= arguments[0]);
})().catch(() => done(false));
"""

# The text of a page file as the page's worker serves it, and the caches it keeps.
FETCHED = """
const done = arguments[arguments.length - 1];
(async () => {
  const text = await (await fetch(arguments[0])).text();
  done({text, caches: (await caches.keys()).filter((name) => name.startsWith('kazoot-'))});
})().catch((error) => done({error: String(error)}));
"""


def listed_files(folder):
    with open(os.path.join(folder, "sw.js"), encoding="utf-8") as worker:
        return [line.strip().strip("',") for line in worker if line.startswith("  '")]


class Offline(browser.PageTest):
    def wait_cached(self, page, folder):
        count = len(listed_files(folder))
        page.until(lambda: page.driver.execute_async_script(CACHED, count), "the page's files in the worker's cache")

    def test_the_second_start_needs_no_network(self):
        page = self.page
        page.emulate(*PHONE)
        page.open()
        self.wait_cached(page, browser.SITE)

        page.server.shutdown()
        page.server.server_close()
        page.driver.execute_cdp_cmd("Network.enable", {})
        page.driver.execute_cdp_cmd(
            "Network.emulateNetworkConditions",
            {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1},
        )
        try:
            page.open()
            self.assertTrue(page.run("return navigator.serviceWorker.controller !== null"))
            page.wait_for("Press any key to begin")
            page.tap("#screen")  # and it plays
            page.wait_for("Press Return to see the credits.")
            self.assertEqual(page.console_errors(), [])
        finally:
            page.driver.execute_cdp_cmd(
                "Network.emulateNetworkConditions",
                {"offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1},
            )

    def test_a_new_version_waits_for_the_game_to_end_then_replaces_the_old_whole(self):
        folder = tempfile.mkdtemp(prefix="kazoot-site-")
        shutil.copytree(browser.SITE, folder, dirs_exist_ok=True)
        page = browser.Page(900, 600, 1.0, folder=folder)
        try:
            page.open()
            self.wait_cached(page, folder)
            page.reach_menu()
            page.keys("1")
            page.wait_for("Number of players ==>")
            self.assertTrue(page.state()["inGame"])

            # The next version: other files, so another worker.
            with open(os.path.join(folder, "index.html"), encoding="utf-8") as index:
                html = index.read()
            with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as index:
                index.write(html.replace("<title>", '<meta name="kazoot-test" content="2">\n<title>'))
            with open(os.path.join(folder, "page.css"), "a", encoding="utf-8") as css:
                css.write("/* version 2 */\n")
            with open(os.path.join(folder, "sw.js"), encoding="utf-8") as worker:
                script = worker.read()
            with open(os.path.join(folder, "sw.js"), "w", encoding="utf-8") as worker:
                worker.write(re.sub(r"const kVersion = '[^']*'", "const kVersion = 'test-version-2'", script))

            page.run("navigator.serviceWorker.getRegistration().then((r) => r.update())")
            page.until(lambda: page.run(
                "return navigator.serviceWorker.getRegistration().then((r) => r.waiting !== null)"),
                "the new version to be fetched and wait")
            served = page.driver.execute_async_script(FETCHED, "page.css")
            self.assertNotIn("version 2", served["text"], "the old page got a file of the new version")
            self.assertTrue(page.shows("Number of players ==>"), "the game was thrown away for the new version")
            self.assertEqual(page.run("return document.querySelector('meta[name=kazoot-test]')"), None)

            # Back at the menu, the new version takes over and the page starts again from it.
            page.type("1")
            page.keys(Keys.ENTER)
            page.wait_for("Player  1  ==>")
            page.type("Ann")
            page.keys(Keys.ENTER)
            page.wait_for("Are the names correct (Y/N)")
            page.keys("y")
            page.until(lambda: "►" in page.rows()[10], "the target score's pointers")
            page.keys(Keys.ENTER)
            page.wait_for("it's your roll")
            page.keys("q")
            page.wait_still()
            page.keys("q")
            page.until(lambda: page.run("return document.querySelector('meta[name=kazoot-test]') !== null"),
                       "the new version of the page")
            page.until(lambda: page.state()["pictures"] > 0, "its first picture")
            served = page.driver.execute_async_script(FETCHED, "page.css")
            self.assertIn("version 2", served["text"])
            self.assertEqual(served["caches"], ["kazoot-test-version-2"], "the old version's cache stayed")
        finally:
            page.close()
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    browser.main()
