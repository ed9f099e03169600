#!/usr/bin/env bash
# The small icons are drawn for their size: every pixel the desktop's blue,
# the face's grey or black, none of the mixes a shrunk picture has.
#   packaging/icon_test.sh /path/to/kazoot-icon
set -uo pipefail
icon_tool=${1:?usage: $0 /path/to/kazoot-icon}
command -v identify >/dev/null || { echo "FAIL: identify is missing (scripts/setup installs ImageMagick)" >&2; exit 1; }
out=$(mktemp -d "${TMPDIR:-/tmp}/kazoot-icons.XXXXXX")
trap 'rm -rf "$out"' EXIT
"$icon_tool" "$out" 16 32 48 || { echo "FAIL: kazoot-icon failed" >&2; exit 1; }
status=0
for size in 16 32 48; do
    shape=$(identify -format '%wx%h %k' "$out/kazoot-$size.png")
    if [ "$shape" != "${size}x$size 3" ]; then
        echo "FAIL: the $size pixel icon is $shape (size and colours), not ${size}x$size in 3 colours" >&2
        status=1
    fi
done
[ "$status" = 0 ] && echo "PASS"
exit "$status"
