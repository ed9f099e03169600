#!/usr/bin/env bash
# The window's size and the screen's scale on displays of four common sizes
# (each its own Xvfb under openbox): the first window and the whole display
# (F11), each screenshot checked against the picture tool's opening screen
# at the place the window host puts it, with its count of colours and its
# share of blended pixels. A whole factor shows only the screen's own
# colours; an exact fit blends only where two pixels' blocks meet.
#   tests/e2e/window_scale_test.sh /path/to/kazoot
set -uo pipefail
KAZOOT=$(realpath "${1:?usage: $0 /path/to/kazoot}")
TOOL=$(dirname "$KAZOOT")/kazoot-image

for needed in xvfb-run xdotool xwininfo import openbox wmctrl; do
    command -v "$needed" >/dev/null || { echo "FAIL: $needed is missing (scripts/setup installs it)" >&2; exit 1; }
done

# One display: DISPLAY_SIZE ASPECT WINDOW_SIZE FULLSCREEN_PLACE (WIDTHxHEIGHT+LEFT+TOP) WHOLE (yes or no).
if [ -z "${KZ_IN_XVFB:-}" ]; then
    status=0
    while read -r size aspect window place whole; do
        # Each display from its own range of numbers, away from other tests' Xvfb.
        KZ_IN_XVFB=1 xvfb-run -a -n $((200 + RANDOM % 500)) -s "-screen 0 ${size}x24" bash "$0" "$1" "$size" "$aspect" "$window" "$place" "$whole" ||
            status=1
    done <<'CASES'
1366x768  square 1229x682  1366x758+0+5    no
1280x800  square 1152x640  1280x711+0+44   no
1920x1080 square 1440x800  1440x800+240+140 yes
2560x1440 square 2160x1200 2160x1200+200+120 yes
1366x768  4:3   720x540   1024x768+171+0  no
CASES
    [ "$status" = 0 ] && echo "PASS"
    exit "$status"
fi

SIZE=$2 ASPECT=$3 WINDOW_SIZE=$4 PLACE=$5 WHOLE=$6
TMP=$(mktemp -d "${TMPDIR:-/tmp}/kazoot-scale.XXXXXX")
GAME_PID="" WM_PID=""
trap '[ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null; [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null; rm -rf "$TMP"' EXIT
fail() {
    echo "FAIL [$SIZE at $ASPECT]: $*" >&2
    echo "----- game stderr -----" >&2
    cat "$TMP/stderr" >&2 2>/dev/null
    [ -f "$TMP/last.png" ] && cp "$TMP/last.png" "${TMPDIR:-/tmp}/kazoot-scale-failed.png" &&
        echo "last screenshot: ${TMPDIR:-/tmp}/kazoot-scale-failed.png" >&2
    exit 1
}
until_() {
    local end=$(($(date +%s%N) + ${KZ_DEADLINE_SECONDS:-20} * 1000000000))
    until eval "$1"; do
        [ "$(date +%s%N)" -lt "$end" ] || fail "timed out waiting for $2"
        sleep 0.05
    done
}
window_size() { xwininfo -id "$WINDOW" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }

# Whether a screenshot of TARGET (a window id or root) shows the opening
# screen in WIDTHxHEIGHT+LEFT+TOP, in either blink phase (see check.out).
shows() {
    local geometry=$2 w h x y
    IFS='x+' read -r w h x y <<<"$geometry"
    timeout 5 import -window "$1" "$TMP/last.png" 2>/dev/null || return 1
    "$TOOL" scaled "$TMP/last.png" "$TMP/opening.png" "$x" "$y" "$w" "$h" >"$TMP/check.out" ||
        "$TOOL" scaled "$TMP/last.png" "$TMP/opening-off.png" "$x" "$y" "$w" "$h" >"$TMP/check.out"
}
# The colours and blends of the last check, and whether they are as sharp as
# the scale allows: a whole factor shows the screen's own colours alone.
judge() {
    local colours blended
    colours=$(sed -n 's/.* \([0-9]*\) colours,.*/\1/p' "$TMP/check.out")
    blended=$(sed -n 's/.*colours, \([0-9]*\) pixels blended.*/\1/p' "$TMP/check.out")
    if [ "$WHOLE" = yes ]; then
        [ "$colours" -le 16 ] && [ "$blended" = 0 ] || fail "$1 is not crisp at a whole factor: $(cat "$TMP/check.out")"
    else
        # Blends only at the blocks' edges: a few percent of the pixels.
        grep -Eq '\(([0-4])\.[0-9] %\)' "$TMP/check.out" || fail "$1 is blurred: $(cat "$TMP/check.out")"
    fi
}
share() { # percent of the display's area and height that WIDTHxHEIGHT covers
    local w h dw dh
    IFS='x+' read -r w h _ <<<"$1"
    IFS='x' read -r dw dh <<<"$SIZE"
    echo "$((w * h * 100 / (dw * dh))) % of the area, $((h * 100 / dh)) % of the height"
}

"$TOOL" play --keys "" "$TMP/opening.png" && "$TOOL" play --blink-off --keys "" "$TMP/opening-off.png" ||
    fail "the picture tool could not draw the opening screen"
openbox --sm-disable >/dev/null 2>&1 &
WM_PID=$!
until_ 'wmctrl -m >/dev/null 2>&1' "the window manager"

aspect=""
[ "$ASPECT" = 4:3 ] && aspect=4:3
(cd "$TMP" && KAZOOT_ASPECT=$aspect exec "$KAZOOT" --window --mute 2>"$TMP/stderr") &
GAME_PID=$!
until_ 'WINDOW=$(xdotool search --onlyvisible --pid "$GAME_PID" --name "^Kazoot$" 2>/dev/null | head -1); [ -n "$WINDOW" ]' "the window to open"
until_ '[ "$(window_size)" = "$WINDOW_SIZE" ]' "the first window to be $WINDOW_SIZE (it is $(window_size))"
until_ 'shows "$WINDOW" "$WINDOW_SIZE+0+0"' "the window to show the opening screen filling it ($(cat "$TMP/check.out" 2>/dev/null))"
judge "the first window"
echo "$SIZE at $ASPECT: first window $WINDOW_SIZE, $(share "$WINDOW_SIZE"); $(sed 's/.*: //' "$TMP/check.out")"

until_ 'timeout 2 xdotool windowactivate --sync "$WINDOW" 2>/dev/null' "the window to take the keys"
xdotool key --clearmodifiers F11
until_ '[ "$(window_size)" = "$SIZE" ]' "the window to fill the display"
until_ 'shows root "$PLACE"' "the whole display to show the opening screen at $PLACE ($(cat "$TMP/check.out" 2>/dev/null))"
judge "the whole display"
echo "$SIZE at $ASPECT: fullscreen $PLACE, $(share "$PLACE"); $(sed 's/.*: //' "$TMP/check.out")"
