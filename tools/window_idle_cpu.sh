#!/usr/bin/env bash
# Processor use of the window host while the game waits, at the blinking
# opening screen and at the main menu, in Xvfb under openbox, as percent of
# one core over SECONDS (default 10) from /proc/PID/stat (utime + stime), the
# way bench/idle_cpu.sh measures the terminal host; then perf's task-clock
# over another such span when perf is there.
#   tools/window_idle_cpu.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$(realpath "${1:?usage: $0 BUILD_DIR [SECONDS]}")
seconds=${2:-10}
if [ -z "${KZ_IN_XVFB:-}" ]; then
    KZ_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1600x900x24" bash "$0" "$@"
fi
work=$(mktemp -d)
game="" wm=""
trap '[ -n "$game" ] && kill "$game" 2>/dev/null; [ -n "$wm" ] && kill "$wm" 2>/dev/null; rm -rf "$work"' EXIT

# Wait up to 10 s for a condition.
until_() { for _ in $(seq 200); do eval "$1" && return 0; sleep 0.05; done; echo "timed out: $1" >&2; exit 1; }

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
until_ 'wmctrl -m >/dev/null 2>&1'
"$build/kazoot-image" play --keys "" "$work/opening.png"
"$build/kazoot-image" play --keys " " "$work/prompt.png"
"$build/kazoot-image" play --keys "  " "$work/devotional.png"
"$build/kazoot-image" play --keys "   " "$work/menu.png"
"$build/kazoot" --window --mute 2>/dev/null &
game=$!
until_ 'window=$(xdotool search --onlyvisible --pid "$game" --name "^Kazoot$" 2>/dev/null | head -1); [ -n "$window" ]'
until_ 'timeout 2 xdotool windowactivate --sync "$window" >/dev/null 2>&1'
shows() { timeout 5 import -window "$window" "$work/shot.png" && "$build/kazoot-image" compare "$work/shot.png" "$work/$1.png" >/dev/null; }

# Processor use over the span, from /proc and from perf.
measure() {
    local hz before after
    hz=$(getconf CLK_TCK)
    before=$(awk '{print $14 + $15}' "/proc/$game/stat")
    sleep "$seconds"
    after=$(awk '{print $14 + $15}' "/proc/$game/stat")
    awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" -v at="$1" \
        'BEGIN { printf "window host %s: %.2f %% of one core over %d s (/proc)\n", at, 100 * t / hz / s, s }'
    if command -v perf >/dev/null; then
        perf stat -e task-clock -p "$game" -- sleep "$seconds" 2>&1 |
            awk -v at="$1" -v s="$seconds" '/task-clock/ { ms = ($1 ~ /^</) ? 0 : $1; print "window host " at ": " ms " ms of processor time over " s " s (perf task-clock)" }'
    fi
}

until_ "shows opening"
measure "at the blinking opening screen"
xdotool key space
for screen in prompt devotional; do
    until_ "shows $screen"
    xdotool key space
done
until_ "shows menu"
measure "at the main menu"
