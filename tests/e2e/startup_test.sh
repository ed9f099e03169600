#!/usr/bin/env bash
# From the opening picture to the menu and out again, as a player meets the
# game; then the ways out that are not the menu's quit key.
source "$(dirname "$0")/lib.sh" "$1"

CREDITS_PROMPT="Press Return to see the credits."

# From the opening picture to the menu: a key, the credits skipped, a key;
# returns once the screen after the devotional picture has settled.
reach_menu() {
    kz_wait_drawn
    local opening
    opening=$(kz_wait_still)
    OPENING_SCREEN=$opening
    kz_keys Space
    kz_wait_change "$opening"
    if kz_shows "$CREDITS_PROMPT"; then
        kz_keys Space
        kz_wait_gone "$CREDITS_PROMPT"
    fi
    local devotional
    devotional=$(kz_wait_still)
    [ "$devotional" != "$opening" ] || kz_fail "the opening picture came back instead of the devotional one"
    kz_keys Space
    kz_wait_change "$devotional"
    kz_wait_still >/dev/null
}

kz_case "the menu's 2 ends the game with status 0 and gives the terminal back"
kz_start
reach_menu
[ "$(kz_tmux display-message -p -t "$KZ_SESSION" '#{cursor_flag}')" = 0 ] || kz_fail "the cursor shows during the game"
cpu=$(kz_cpu_percent 3)
awk -v p="$cpu" 'BEGIN { exit !(p < 2) }' || kz_fail "waiting at the menu took ${cpu}% of a core"
kz_keys 2
kz_expect_exit 0
[ -z "$(kz_stderr)" ] || kz_fail "a normal end wrote to standard error: $(kz_stderr)"
kz_expect_restored

kz_case "keys that mean nothing in the menu are ignored"
kz_start
reach_menu
menu=$(kz_screen)
kz_keys 4 q Enter Up Escape
kz_type "Q"
kz_wait_still >/dev/null
kz_running || kz_fail "the game ended on a key the menu ignores"
[ "$(kz_screen)" = "$menu" ] || kz_fail "the menu changed on a key it ignores"
kz_keys 2
kz_expect_exit 0

kz_case "Ctrl+C ends the game with status 130 and gives the terminal back"
kz_start
reach_menu
kz_keys C-c
kz_expect_exit 130
kz_stderr | grep -q "interrupted" || kz_fail "no line on standard error saying the game was interrupted"
kz_expect_restored

kz_case "SIGTERM at the opening picture ends the game with status 143"
kz_start
kz_wait_drawn
kill -TERM "$(kz_pid)"
kz_expect_exit 143
kz_expect_restored

kz_case "a larger terminal shows the screen centred with black around it"
kz_start -x 100 -y 30
kz_wait_drawn
kz_wait_still >/dev/null
big=$(kz_screen)
[ "$(printf '%s\n' "$big" | kz_cut 3 27 11 80)" = "$OPENING_SCREEN" ] ||
    kz_fail "the opening picture is not at rows 3-27, columns 11-90"
outside=$(printf '%s\n' "$big" | kz_cut 1 2 1 100; printf '%s\n' "$big" | kz_cut 28 30 1 100
    printf '%s\n' "$big" | kz_cut 3 27 1 10; printf '%s\n' "$big" | kz_cut 3 27 91 10)
[ -z "$(printf '%s' "$outside" | tr -d ' \n')" ] || kz_fail "something drawn outside the centred screen"
kz_screen_colors | sed -n 1p | grep -q $'\e\[4[1-7]m' && kz_fail "the border around the screen is not black"

kz_case "a terminal made larger under a still picture shows it again centred"
kz_tmux resize-window -t "$KZ_SESSION" -x 80 -y 25
kz_until '[ "$(kz_screen)" = "$OPENING_SCREEN" ]' "the opening picture at 80 x 25"
kz_tmux resize-window -t "$KZ_SESSION" -x 100 -y 30
kz_until '[ "$(kz_screen | kz_cut 3 27 11 80)" = "$OPENING_SCREEN" ]' "the opening picture centred at 100 x 30"

kz_case "a too small terminal says so, gives the hidden screen no key struck at its message, and goes on once enlarged"
kz_tmux resize-window -t "$KZ_SESSION" -x 70 -y 20
kz_wait_for "at least 80 x 25"
kz_wait_for "70 x 20"
kz_keys Space
kz_tmux resize-window -t "$KZ_SESSION" -x 80 -y 25
kz_wait_gone "at least 80 x 25"
after=$(kz_wait_still)
[ "$after" = "$OPENING_SCREEN" ] || kz_fail "the key struck at the too-small message reached the hidden screen"
kz_running || kz_fail "the game ended while the terminal was too small"
kz_keys Space
kz_wait_change "$after"

kz_case "a crash signal still gives the terminal back, then the game dies of it"
kz_start
kz_wait_drawn
kill -SEGV "$(kz_pid)"
kz_expect_exit 139
kz_expect_restored

kz_case "Ctrl+\\ still gives the terminal back, then the game dies of its quit signal"
kz_start
kz_wait_drawn
kz_keys 'C-\'
kz_expect_exit 131
kz_expect_restored

kz_case "closing the terminal ends the game at once"
kz_start
reach_menu
kz_tmux kill-session -t "$KZ_SESSION"
kz_expect_gone 3

kz_case "a missing picture shows the fatal report, then ends with status 1 after a key"
game_dir="$KZ_TMP/game"
mkdir -p "$game_dir/images"
cp "$KAZOOT" "$game_dir/kazoot"
cp "$(dirname "$KAZOOT")"/images/*.dat "$game_dir/images/"
rm "$game_dir/images/menu.dat"
kz_start -g "$game_dir/kazoot"
reach_menu
kz_wait_for "File not found in module KAZOOT   at address"
kz_wait_for "Hit any key to return to system"
kz_running || kz_fail "the game ended before a key was pressed"
# Keys struck during the report's short pause are thrown away: let it pass.
kz_wait_still 700 >/dev/null
kz_keys Space
kz_expect_exit 1
[ "$(kz_stderr | wc -l)" -eq 1 ] || kz_fail "expected one line on standard error, got: $(kz_stderr)"
kz_stderr | grep -q "menu.dat" || kz_fail "the line on standard error does not name the missing picture: $(kz_stderr)"
kz_expect_restored

kz_case "started without a terminal it says so and ends with status 2"
err=$("$KAZOOT" </dev/null 2>&1 >/dev/null)
status=$?
[ "$status" -eq 2 ] || kz_fail "status $status without a terminal, expected 2"
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] && [ -n "$err" ] || kz_fail "expected one line on standard error, got: $err"

echo "PASS"
