#!/usr/bin/env bash
# Processor use while the game waits for the player, with the default sound
# setting, side by side in one run with two minimal ncurses programs: one that
# waits for a key with a 50 ms timeout (the reference of the ratios) and one
# that blocks. Each figure is the CPU time of all the process's threads
# (/proc/PID/task/*/schedstat, nanoseconds) over SECONDS (default 10), with
# the wake-ups (voluntary context switches) a second:
#   bench/idle_cpu.sh [BUILD_DIR] [SECONDS]
source "$(dirname "$0")/build_helper.sh" "${1:-}"
seconds=${2:-10}
bench_build_game
bench_compile_anchor
source "$BENCH_ROOT/tests/e2e/lib.sh" "$BENCH_BUILD/kazoot"
set +e  # the end-to-end helpers report failures themselves
trap kz_cleanup EXIT

bench_header "idle CPU (all threads, /proc/PID/task/*/schedstat, over ${seconds} s; default sound setting)"

# CPU nanoseconds and voluntary context switches of all the game's threads.
usage() {
    local pid=$1 ns=0 switches=0 task run s
    for task in /proc/"$pid"/task/*; do
        read -r run _ <"$task/schedstat" && ns=$((ns + run))
        s=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status") && switches=$((switches + s))
    done
    echo "$ns $switches"
}

# Measure the running program: "CPU-PERCENT WAKEUPS-PER-SECOND".
measure() {
    local pid before after
    pid=$(kz_pid)
    read -r -a before <<<"$(usage "$pid")"
    sleep "$seconds"
    read -r -a after <<<"$(usage "$pid")"
    awk -v ns=$((after[0] - before[0])) -v sw=$((after[1] - before[1])) -v s="$seconds" \
        'BEGIN { printf "%.4f %.1f\n", 100 * ns / 1e9 / s, sw / s }'
}

declare -A cpu wakeups
record() {
    local figures
    read -r -a figures <<<"$(measure)"
    cpu[$1]=${figures[0]}
    wakeups[$1]=${figures[1]}
}

kz_start -g "$BENCH_BUILD/bench/anchor" ANCHOR=wait50
kz_wait_for "waiting for a key"
record anchor50
kz_type q
kz_start -g "$BENCH_BUILD/bench/anchor" ANCHOR=block
kz_wait_for "waiting for a key"
record anchorblock
kz_type q

kz_start
kz_reach_menu >/dev/null
record menu
kz_type 3
kz_wait_for "Press P to Print  V to View"
record form
kz_keys C-c

kz_start
kz_reach_menu >/dev/null
kz_type 1
kz_wait_for "Number of players ==>"
kz_type 1
kz_keys Enter
kz_wait_for "Player  1  ==>"
kz_type Solo
kz_keys Enter
kz_wait_for "Are the names correct (Y/N)"
kz_type y
kz_wait_gone "Are the names correct (Y/N)"
kz_wait_still >/dev/null
kz_keys Enter
kz_wait_for "Solo it's your roll"
kz_wait_still >/dev/null
record play
kz_keys C-c

kz_start
kz_wait_drawn
kz_wait_still >/dev/null
kz_keys Space
kz_wait_for "Press Return to see the credits."
kz_keys Enter
kz_wait_for "KAZOOT CREDITS"
record credits
kz_keys C-c

reference=${cpu[anchor50]}
line() {
    awk -v what="$1" -v c="${cpu[$2]}" -v w="${wakeups[$2]}" -v r="$reference" -v goal="${3:-}" 'BEGIN {
        ratio = r > 0 ? c / r : 0
        printf "%-40s %8.4f %% of a core  %7.1f wake-ups/s  ratio %5.2f%s\n", what, c, w, ratio,
               goal == "" ? "" : sprintf("  (goal: at most %s, %s)", goal, ratio <= goal ? "met" : "NOT met")
    }'
}
line "anchor: getch with a 50 ms timeout" anchor50
line "anchor: getch that blocks" anchorblock
line "main menu" menu 0.2
line "mail-in form's \"print or view\" loop" form 0.2
line "play field, waiting for a key" play 0.2
line "credits' timed pauses" credits 1.0
