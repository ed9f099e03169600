#!/usr/bin/env bash
# The game in its window on a real X server (Xvfb): keys from xdotool,
# screenshots of the whole display checked pixel for pixel against the
# picture tool's rendering of the same screens, enlarged by a whole factor.
# Every wait polls against a deadline, and each X client it runs has a
# time limit of its own; nothing sleeps to wait.
#   tests/e2e/window_test.sh /path/to/kazoot
set -uo pipefail
KAZOOT=$(realpath "${1:?usage: $0 /path/to/kazoot}")
TOOL=$(dirname "$KAZOOT")/kazoot-image
DISPLAY_SIZE=1600x900  # room for the 720 x 400 screen twice over

for needed in xvfb-run xdotool import openbox wmctrl; do
    command -v "$needed" >/dev/null || { echo "FAIL: $needed is missing (scripts/setup installs it)" >&2; exit 1; }
done
if [ -z "${KZ_IN_XVFB:-}" ]; then
    # From a range of display numbers of its own, away from other tests' Xvfb.
    KZ_IN_XVFB=1 exec xvfb-run -a -n $((200 + RANDOM % 500)) -s "-screen 0 ${DISPLAY_SIZE}x24" bash "$0" "$@"
fi

TMP=$(mktemp -d "${TMPDIR:-/tmp}/kazoot-window.XXXXXX")
# Saved games and the history in this test's own folders, apart from the account's.
export XDG_STATE_HOME="$TMP/state" XDG_DATA_HOME="$TMP/data"
GAME_PID=""
WM_PID=""
CASE=""
DEADLINE_SECONDS=${KZ_DEADLINE_SECONDS:-20}  # generous: a loaded machine starts X clients slowly
cleanup() {
    [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
    rm -rf "$TMP"
}
trap cleanup EXIT

fail() {
    echo "FAIL${CASE:+ [$CASE]}: $*" >&2
    echo "----- game stderr -----" >&2
    cat "$TMP/stderr" >&2 2>/dev/null
    if [ -n "$GAME_PID" ]; then
        echo "----- the game: $(ps -o stat=,wchan:30=,time= -p "$GAME_PID" 2>/dev/null || echo gone); its windows:" >&2
        xwininfo -root -tree 2>/dev/null | grep -i kazoot >&2
    fi
    [ -f "$TMP/last.png" ] && cp "$TMP/last.png" "${TMPDIR:-/tmp}/kazoot-window-failed.png" &&
        echo "last screenshot: ${TMPDIR:-/tmp}/kazoot-window-failed.png" >&2
    exit 1
}
case_() { CASE=$1; echo "--- $1"; }

# Wait until a shell condition holds: until_ CONDITION WHAT.
until_() {
    local end=$(($(date +%s%N) + DEADLINE_SECONDS * 1000000000))
    until eval "$1"; do
        [ "$(date +%s%N)" -lt "$end" ] || fail "timed out waiting for $2"
        sleep 0.05
    done
}

# The expected screen after a key script, in both blink phases:
# expect_screen NAME SCRIPT.
expect_screen() {
    "$TOOL" play --keys "$2" "$TMP/$1.png" && "$TOOL" play --blink-off --keys "$2" "$TMP/$1-off.png" ||
        fail "the picture tool could not play \"$2\""
}

# Whether the window's drawing area shows the screen NAME (see compare.out).
shows() {
    timeout 5 import -window "$WINDOW" "$TMP/last.png" 2>/dev/null &&
        "$TOOL" compare "$TMP/last.png" "$TMP/$1.png" "$TMP/$1-off.png" >"$TMP/compare.out"
}
wait_for_screen() { until_ "shows $1" "the window to show the screen $1 ($(cat "$TMP/compare.out" 2>/dev/null))"; }
# Wait for the screen NAME, whole factor SCALE, top left corner at (X, Y).
# A window manager may show the window at a size of its own on the way (its
# frame's), so the place is waited for, not only the screen.
wait_for_screen_at() {
    until_ "shows $1 && grep -q 'at scale $2 from ($3, $4)' '$TMP/compare.out'" \
        "the screen $1 at scale $2 from ($3, $4) (last: $(cat "$TMP/compare.out" 2>/dev/null))"
}

# The window's size, "WIDTHxHEIGHT".
window_size() { xwininfo -id "$WINDOW" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }

# Start the game and wait for its window; `bare` when no window manager runs.
start_game() {
    (cd "$TMP" && exec "${GAME:-$KAZOOT}" --window 2>"$TMP/stderr") &
    GAME_PID=$!
    until_ 'WINDOW=$(xdotool search --onlyvisible --pid "$GAME_PID" --name "^Kazoot$" 2>/dev/null | head -1); [ -n "$WINDOW" ]' "the window to open"
    if [ "${1:-}" = bare ]; then
        until_ 'timeout 2 xdotool windowfocus --sync "$WINDOW" 2>/dev/null' "the window to take the keys"
    else
        until_ 'timeout 2 xdotool windowactivate --sync "$WINDOW" 2>/dev/null' "the window to take the keys"
    fi
}
# To the focused window through XTEST, so the server sees every key go up
# again, even after the game has gone.
keys() { xdotool key --clearmodifiers "$@"; }

# From the opening picture to the menu, each screen checked as it comes.
reach_menu() {
    wait_for_screen opening
    keys space
    wait_for_screen prompt
    keys space
    wait_for_screen devotional
    keys space
    wait_for_screen menu
}

# Wait for the game to end and check its status: expect_exit STATUS.
expect_exit() {
    until_ '! kill -0 "$GAME_PID" 2>/dev/null' "the game to end"
    wait "$GAME_PID"
    local status=$?
    GAME_PID=""
    [ "$status" = "$1" ] || fail "exit status $status, expected $1"
}

expect_screen opening ""
expect_screen prompt " "
expect_screen devotional "  "
expect_screen menu "   "
expect_screen count "   13"

case_ "a display that does not answer: one line and status 1, not a game nobody sees"
unused=:77
while [ -e "/tmp/.X11-unix/X${unused#:}" ]; do unused=:$((${unused#:} + 1)); done  # a display no server has
for display in "$unused" garbage; do
    DISPLAY=$display timeout 10 "$KAZOOT" --window </dev/null >"$TMP/out" 2>"$TMP/stderr"
    status=$?
    [ "$status" = 1 ] || fail "DISPLAY=$display: status $status, expected 1"
    [ "$(cat "$TMP/stderr")" = "kazoot: cannot open a window on DISPLAY=$display: no X server answers there" ] ||
        fail "DISPLAY=$display: $(cat "$TMP/stderr")"
done
env -u DISPLAY WAYLAND_DISPLAY=wayland-9 XDG_RUNTIME_DIR="$TMP" timeout 10 "$KAZOOT" --window </dev/null 2>"$TMP/stderr"
status=$?
[ "$status" = 1 ] && [ "$(wc -l <"$TMP/stderr")" = 1 ] &&
    grep -q "^kazoot: cannot open a window on WAYLAND_DISPLAY=wayland-9: " "$TMP/stderr" ||
    fail "WAYLAND_DISPLAY=wayland-9: status $status: $(cat "$TMP/stderr")"

openbox --sm-disable >/dev/null 2>&1 &
WM_PID=$!
until_ 'wmctrl -m >/dev/null 2>&1' "the window manager"

case_ "every screen up to the player count as the picture tool draws it, twice enlarged"
start_game
[ "$(window_size)" = 1440x800 ] || fail "the window is $(window_size), not twice 720 x 400"
reach_menu
keys 1
xdotool type 3
wait_for_screen_at count 2 0 0

case_ "F11 and Alt+Enter fill the display and come back, the screen centred"
keys F11
until_ '[ "$(window_size)" = "$DISPLAY_SIZE" ]' "the window to fill the display"
wait_for_screen_at count 2 80 50
keys F11
until_ '[ "$(window_size)" = 1440x800 ]' "the window to come back"
wait_for_screen_at count 2 0 0
keys alt+Return
until_ '[ "$(window_size)" = "$DISPLAY_SIZE" ]' "Alt+Enter to fill the display"
wait_for_screen_at count 2 80 50
keys alt+Return
until_ '[ "$(window_size)" = 1440x800 ]' "Alt+Enter to come back"

case_ "a resized window shows the screen at the largest factor that fits, letterboxed"
xdotool windowsize "$WINDOW" 900 600
until_ '[ "$(window_size)" = 900x600 ]' "the window to take its new size"
wait_for_screen_at count 1 90 100

case_ "a window of 32768 x 32768 pixels (4 GiB) is drawn no larger than the display"
xdotool windowsize "$WINDOW" 32768 32768
until_ 'size=$(window_size); [ "${size%x*}" -le 1600 ] && [ "${size#*x}" -le 900 ]' "the window to come back within the display (it is $(window_size))"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game died"
# The game's own request to leave the 4 GiB size may still be on its way:
# ask again until the window keeps the size.
xdotool windowsize "$WINDOW" 900 600
until_ '[ "$(window_size)" = 900x600 ] || { xdotool windowsize "$WINDOW" 900 600; false; }' "the window to take its size again"
wait_for_screen_at count 1 90 100

case_ "Ctrl+C in the window ends the game as an interrupt"
keys ctrl+c
expect_exit 130
grep -q "Kazoot was interrupted (Ctrl+C)." "$TMP/stderr" || fail "no word of the interrupt"

case_ "closing the window ends the game as quitting does"
start_game
reach_menu
wmctrl -c Kazoot
expect_exit 0
[ ! -s "$TMP/stderr" ] || fail "closing wrote to standard error: $(cat "$TMP/stderr")"

case_ "SIGTERM ends a game waiting at the menu"
start_game
reach_menu
kill -TERM "$GAME_PID"
expect_exit 143
grep -q "Kazoot was ended by a termination signal." "$TMP/stderr" || fail "no word of the signal"

case_ "a fatal report: after its screen, the reason from standard error in a box for the player"
# A copy with no pictures beside it (its window and sound library beside it, as the game looks there first).
mkdir -p "$TMP/lone" && cp "$KAZOOT" "$TMP/lone/kazoot" && cp "$(dirname "$KAZOOT")/kazoot-sdl.so" "$TMP/lone/"
GAME=$TMP/lone/kazoot start_game
"$TOOL" play --images "$TMP/lone/images" --keys "" "$TMP/report.png" &&
    "$TOOL" play --images "$TMP/lone/images" --blink-off --keys "" "$TMP/report-off.png" ||
    fail "the picture tool could not draw the report"
wait_for_screen report
# The report ignores keys for its first moments: strike until the reason
# goes to standard error, which comes just before the box.
until_ '[ -s "$TMP/stderr" ] || { keys space; false; }' "the report to take a key"
# The game's window is gone by then (the box may even reuse its id). xdotool
# cannot read the box's title, which SDL sets as UTF-8 text: xwininfo can.
until_ 'BOX=$(xwininfo -root -tree | awk '"'"'/ "Kazoot": / { print $1; exit }'"'"'); [ -n "$BOX" ]' "the box with the reason"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended without waiting for the box"
# Every folder looked in is named, the one beside the program first.
grep -qF "Kazoot could not find its picture file begin.dat (looked in $TMP/lone/images, $TMP/share/kazoot/images, " \
    "$TMP/stderr" ||
    fail "no reason on standard error"
timeout 5 import -window "$BOX" "$TMP/box.png" 2>/dev/null || fail "no picture of the box"
until_ 'timeout 2 xdotool windowactivate --sync "$BOX" 2>/dev/null' "the box to take the keys"
keys Return
expect_exit 1

case_ "fullscreen without a window manager: the screen drawn whole in the window as it really is"
kill "$WM_PID" && wait "$WM_PID" 2>/dev/null
WM_PID=""
start_game bare
[ "$(window_size)" = 1440x800 ] || fail "the window is $(window_size), not twice 720 x 400"
reach_menu
# The game's request for the whole display goes to the root window, where no
# window manager answers it: watched there, it shows that F11 reached the game
# (else the screen below would pass without any switch at all).
timeout 60 stdbuf -oL xev -root -event substructure >"$TMP/root-events" 2>/dev/null &
XEV_PID=$!
# Ready once it sees the window moved a pixel and back.
read -r x y < <(xwininfo -id "$WINDOW" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } END { print x, y }')
until_ 'grep -q ConfigureNotify "$TMP/root-events" ||
    { xdotool windowmove "$WINDOW" $((x + 1)) "$y"; xdotool windowmove "$WINDOW" "$x" "$y"; false; }' "the watch on the root window"
keys F11
until_ 'grep -q "_NET_WM_STATE" "$TMP/root-events"' "the game to ask for the whole display"
kill "$XEV_PID" 2>/dev/null
wait "$XEV_PID" 2>/dev/null
# Without a window manager nothing makes the X window larger: SDL takes the
# display's size, the window keeps its own, and the screen must fit that.
# The next screen comes after the switch, drawn as the window is then.
keys 1
xdotool type 3
wait_for_screen_at count 2 0 0
keys ctrl+c
expect_exit 130


echo "PASS"
