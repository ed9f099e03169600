"""A page that cannot start says why and what to do, instead of hanging at
"Loading Kazoot...": opened from the disk, without its program, or with a
broken program. Advice meant for emscripten's developers never shows.
"""

import os
import shutil
import tempfile

import browser

SERVER_ADVICE = "Open it through a web server: scripts/web"


def break_program(folder):
    with open(os.path.join(folder, "kazoot.wasm"), "wb") as wasm:
        wasm.write(b"\0asm junk")


class StartupFailures(browser.PageTest):
    def status_once_settled(self, page):
        status = page.driver.find_element("id", "status")
        page.until(lambda: page.state().get("ended") is not None, "the page to give up")
        return status.text

    def test_opened_from_the_disk_the_page_says_to_serve_it(self):
        page = self.page
        page.driver.get("file://" + os.path.join(browser.SITE, "index.html"))
        text = self.status_once_settled(page)
        self.assertIn("cannot start from a file on the disk", text)
        self.assertIn(SERVER_ADVICE, text)
        self.assertNotIn("ASSERTIONS", text)

    def test_a_folder_without_its_program_or_with_a_broken_one_says_so(self):
        # (how the folder is spoiled, what the page must say)
        cases = [
            ("kazoot.js missing", lambda folder: os.remove(os.path.join(folder, "kazoot.js")),
             ["kazoot.js, did not load", "scripts/web"]),
            ("kazoot.wasm broken", break_program, ["Kazoot could not run in this browser"]),
        ]
        for what, spoil, says in cases:
            with self.subTest(what=what):
                folder = tempfile.mkdtemp(prefix="kazoot-site-")
                try:
                    shutil.copytree(browser.SITE, folder, dirs_exist_ok=True)
                    spoil(folder)
                    page = browser.Page(900, 600, 1.0, folder=folder)
                    try:
                        page.driver.get(page.url)
                        text = self.status_once_settled(page)
                    finally:
                        page.close()
                finally:
                    shutil.rmtree(folder, ignore_errors=True)
                for words in says:
                    self.assertIn(words, text)
                self.assertNotIn("ASSERTIONS", text)

    def setUp(self):
        pass  # each case opens the page its own way


if __name__ == "__main__":
    browser.main()
