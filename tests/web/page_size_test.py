"""The page folder stays small enough to load at once: under 1 MB in all, with
the manifest, its icons, the service worker and the licences, and nothing in
it but the page's own files.

    python3 tests/web/page_size_test.py SITE_FOLDER
"""

import os
import sys
import unittest

LIMIT_BYTES = 1_000_000
PAGE_SOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web")
# The build's own files beside the page's sources: the program and the licences from the tree.
BUILT_FILES = {"kazoot.js", "kazoot.wasm", "LICENSE.txt", "LICENSE-font.txt"}

SITE = None


def files_in(folder):
    """Every file under `folder`, by its path from there."""
    return {
        os.path.relpath(os.path.join(root, name), folder) for root, _, names in os.walk(folder) for name in names
    }


class PageFolder(unittest.TestCase):
    def test_the_folder_holds_the_page_alone_in_under_a_megabyte(self):
        names = files_in(SITE)
        expected = files_in(PAGE_SOURCES) | BUILT_FILES
        self.assertEqual(names, expected)
        for name in ("index.html", "manifest.webmanifest", "sw.js", "icons/kazoot-192.png", "icons/kazoot-512.png"):
            self.assertIn(name, names)
        total = sum(os.path.getsize(os.path.join(SITE, name)) for name in names)
        print(f"the page folder holds {total} bytes in {len(names)} files")
        self.assertLess(total, LIMIT_BYTES, f"the page folder holds {total} bytes")

    def test_the_service_worker_keeps_every_file_of_the_page(self):
        with open(os.path.join(SITE, "sw.js"), encoding="utf-8") as worker:
            text = worker.read()
        kept = {line.strip().strip("',") for line in text.splitlines() if line.startswith("  '")}
        self.assertEqual(kept, files_in(SITE) - {"sw.js"})
        self.assertNotIn("@KAZOOT", text, "the template's blanks were not filled in")


if __name__ == "__main__":
    SITE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
