#!/usr/bin/env bash
# Processor use while the game waits for the player: at the main menu, in
# the credits' timed pauses, and in the mail-in form's "print or view" loop,
# as percent of one core over SECONDS (default 5), against a program that
# polls the keyboard without giving the processor up:
#   bench/idle_cpu.sh [BUILD_DIR] [SECONDS]
source "$(dirname "$0")/build_helper.sh" "${1:-}"
seconds=${2:-5}
bench_build_game
mkdir -p "$BENCH_BUILD/bench"
c++ -O2 "$BENCH_ROOT/bench/busy_poll.cpp" $(pkg-config --cflags --libs ncursesw) -o "$BENCH_BUILD/bench/busy_poll"
source "$BENCH_ROOT/tests/e2e/lib.sh" "$BENCH_BUILD/kazoot"
set +e  # the end-to-end helpers report failures themselves
trap kz_cleanup EXIT

bench_header "idle CPU (percent of one core over ${seconds} s, /proc/PID/stat utime+stime)"

# From the opening picture to the menu, the credits skipped.
to_menu() {
    kz_wait_drawn
    local opening
    opening=$(kz_wait_still)
    kz_keys Space
    kz_wait_change "$opening"
    kz_wait_for "Press Return to see the credits."
    kz_keys Space
    kz_wait_gone "Press Return to see the credits."
    local devotional
    devotional=$(kz_wait_still)
    kz_keys Space
    kz_wait_change "$devotional"
    kz_wait_still >/dev/null
}

kz_start
to_menu
echo "main menu:              $(kz_cpu_percent "$seconds") %"
kz_keys 3
kz_wait_for "Press P to Print  V to View"
echo "mail-in form's choice:  $(kz_cpu_percent "$seconds") %"
kz_keys C-c

kz_start
kz_wait_drawn
kz_wait_still >/dev/null
kz_keys Space
kz_wait_for "Press Return to see the credits."
kz_keys Enter
kz_wait_for "KAZOOT CREDITS"
echo "credits' timed pauses:  $(kz_cpu_percent "$seconds") %  (the roll moves a line each half second)"
kz_keys C-c

kz_start -g "$BENCH_BUILD/bench/busy_poll"
kz_wait_for "polling without a pause"
echo "busy poll (comparison): $(kz_cpu_percent "$seconds") %"
kz_type q
