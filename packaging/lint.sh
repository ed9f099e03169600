#!/usr/bin/env bash
# Check the files installed beside the game: the manual page renders without
# a warning from groff or mandoc and names the project's version, and the
# desktop entry is valid and starts the window.
#   packaging/lint.sh VERSION
set -uo pipefail
version=${1:?usage: $0 VERSION}
here=$(dirname "$0")
page=$here/kazoot.6
entry=$here/kazoot.desktop
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

for tool in groff mandoc desktop-file-validate; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done

for page in "$page" "$here/kazoot-server.6"; do
    name=$(basename "$page" .6)
    out=$(groff -ww -z -man "$page" 2>&1) || fail "groff could not read $name's manual page"
    [ -z "$out" ] || fail "groff warns about $name's manual page: $out"
    out=$(mandoc -Tlint -W warning "$page" 2>&1)
    [ -z "$out" ] || fail "mandoc warns about $name's manual page: $out"
    title=$(echo "$name" | tr a-z A-Z)
    grep -q "^\.TH $title 6 [0-9-]* \"kazoot $version\" " "$page" ||
        fail "$name's manual page's .TH line does not name kazoot $version: $(grep '^\.TH' "$page")"
done
page=$here/kazoot.6

out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate warns: $out"
grep -qx 'Exec=kazoot --window' "$entry" || fail "the desktop entry does not start kazoot --window"

[ "$failed" -eq 0 ] && echo "PASS"
exit "$failed"
