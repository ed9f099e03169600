#!/usr/bin/env bash
# Remakes console/vga_font.cpp, the game's glyph table, from Debian's fonts-pc
# (Px_IBM_VGA8.ttf) through SDL2_ttf. Needs libsdl2-ttf-dev and fonts-pc.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
font=${1:-/usr/share/fonts/pc/Px_IBM_VGA8.ttf}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O1 -I"$root" $(pkg-config --cflags SDL2_ttf sdl2) \
  "$here/render_glyphs.cpp" "$root/console/cp437.cpp" \
  $(pkg-config --libs SDL2_ttf sdl2) -o "$work/render_glyphs"
"$work/render_glyphs" "$font" > "$work/vga_font.cpp"
mv "$work/vga_font.cpp" "$root/console/vga_font.cpp"
echo "wrote $root/console/vga_font.cpp"
