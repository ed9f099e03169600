"""The page folder stays small enough to load at once: under 400 000 bytes in
all (the goal is 350 000; see docs/performance.md), with the manifest, its icons, the service worker and the licences, and
nothing in it but the page's own files and, beside each that compresses, its
brotli and gzip copies for the web servers that send those, each the file's
own bytes.

    python3 tests/web/page_size_test.py SITE_FOLDER
"""

import gzip
import os
import shutil
import subprocess
import sys
import unittest

LIMIT_BYTES = 400_000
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
    def test_the_folder_holds_the_page_alone_in_under_400_000_bytes(self):
        names = files_in(SITE)
        page = files_in(PAGE_SOURCES) | BUILT_FILES
        compressed = {name + suffix for name in page if not name.endswith(".png") for suffix in (".br", ".gz")}
        self.assertEqual(names, page | compressed)
        for name in ("index.html", "manifest.webmanifest", "sw.js", "icons/kazoot-192.png", "icons/kazoot-512.png"):
            self.assertIn(name, names)
        total = sum(os.path.getsize(os.path.join(SITE, name)) for name in page)
        sent = sum(os.path.getsize(os.path.join(SITE, name + ".br" if name + ".br" in names else name)) for name in page)
        print(f"the page folder holds {total} bytes in {len(page)} files ({sent} bytes as brotli)")
        self.assertLess(total, LIMIT_BYTES, f"the page folder holds {total} bytes")

    def test_each_compressed_copy_holds_its_file_as_it_is_now(self):
        brotli = shutil.which("brotli")
        for name in sorted(files_in(SITE)):
            path = os.path.join(SITE, name)
            with self.subTest(name=name):
                if name.endswith(".gz"):
                    with gzip.open(path, "rb") as copy, open(path[:-3], "rb") as original:
                        self.assertEqual(copy.read(), original.read(), "a stale gzip copy")
                elif name.endswith(".br") and brotli:
                    unpacked = subprocess.run([brotli, "--decompress", "--stdout", path], capture_output=True,
                                              check=True, timeout=30).stdout
                    with open(path[:-3], "rb") as original:
                        self.assertEqual(unpacked, original.read(), "a stale brotli copy")

    def test_the_service_worker_keeps_every_file_of_the_page(self):
        with open(os.path.join(SITE, "sw.js"), encoding="utf-8") as worker:
            text = worker.read()
        kept = {line.strip().strip("',") for line in text.splitlines() if line.startswith("  '")}
        self.assertEqual(kept, {name for name in files_in(SITE) if not name.endswith((".br", ".gz"))} - {"sw.js"})
        self.assertNotIn("@KAZOOT", text, "the template's blanks were not filled in")


if __name__ == "__main__":
    SITE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
