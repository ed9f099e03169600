"""Writes the C++ source of the pictures the page's program carries inside:
each picture file's 7-byte header, then its cells as runs of one cell (a
count of 1-255, the glyph's byte, the attribute's byte), about a quarter of
the file's bytes; web_pictures.cpp turns them back into the files' bytes.

    python3 embed_pictures.py OUTPUT.cpp PICTURE.dat...
"""

import os
import sys

HEADER_BYTES = 7


def runs(body):
    """The cells of `body` (two bytes each) as (count, glyph, attribute) runs."""
    cells = [body[i:i + 2] for i in range(0, len(body) - 1, 2)]
    out = bytearray()
    k = 0
    while k < len(cells):
        n = 1
        while k + n < len(cells) and n < 255 and cells[k + n] == cells[k]:
            n += 1
        out += bytes([n]) + cells[k]
        k += n
    return bytes(out), body[len(cells) * 2:]  # an odd last byte stays as it is


def main():
    output, pictures = sys.argv[1], sys.argv[2:]
    lines = ["// Made by hosts/web/embed_pictures.py from images/*.dat; do not edit.",
             '#include "hosts/web/web_pictures.h"', "", "namespace kazoot {", "",
             "const std::vector<PackedPicture>& packedPictures() {",
             "    static const std::vector<PackedPicture> pictures{"]
    for path in sorted(pictures):
        with open(path, "rb") as picture:
            data = picture.read()
        packed, rest = runs(data[HEADER_BYTES:])
        def literal(b):
            return '"' + "".join(f"\\x{c:02x}" for c in b) + '"'
        lines.append(f'        {{"{os.path.basename(path)}", std::string_view({literal(data[:HEADER_BYTES])}, '
                     f'{HEADER_BYTES}), std::string_view({literal(packed)}, {len(packed)}), '
                     f'std::string_view({literal(rest)}, {len(rest)})}},')
    lines += ["    };", "    return pictures;", "}", "", "}  // namespace kazoot", ""]
    with open(output, "w", encoding="ascii") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
