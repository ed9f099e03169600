"""The page folder stays small enough to load at once: under 1 MB in all, and
nothing in it but the page's own files.

    python3 tests/web/page_size_test.py SITE_FOLDER
"""

import os
import sys
import unittest

LIMIT_BYTES = 1_000_000
PAGE_FILES = {"index.html", "page.js", "page.css", "kazoot.js", "kazoot.wasm"}

SITE = None


class PageFolder(unittest.TestCase):
    def test_the_folder_holds_the_page_alone_in_under_a_megabyte(self):
        names = set(os.listdir(SITE))
        self.assertEqual(names, PAGE_FILES)
        total = sum(os.path.getsize(os.path.join(SITE, name)) for name in names)
        self.assertLess(total, LIMIT_BYTES, f"the page folder holds {total} bytes")


if __name__ == "__main__":
    SITE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
