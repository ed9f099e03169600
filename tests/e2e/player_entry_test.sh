#!/usr/bin/env bash
# From the menu through player entry to the target score, as a newcomer
# meets it: a refused count, names, a "no" that starts over, a "yes", the
# growing confirmation window, and the target score's pointers.
source "$(dirname "$0")/lib.sh" "$1"

PROMPT="Number of players ==>"
QUESTION="Are the names correct (Y/N)"

# Nanoseconds on the wall clock.
now_ns() { date +%s%N; }

# Line N (1-25) of the screen.
screen_line() { kz_screen | sed -n "${1}p"; }

# Seconds a text stays on the screen from the moment it is first seen.
seconds_shown() {
    kz_wait_for "$1"
    local from
    from=$(now_ns)
    kz_wait_gone "$1"
    awk -v ns=$(($(now_ns) - from)) 'BEGIN { printf "%.2f\n", ns / 1e9 }'
}

# Whether a number lies within a range.
between() { awk -v x="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(x >= lo && x <= hi) }'; }

kz_start
kz_reach_menu >/dev/null

kz_case "menu choice 1 asks for the number of players"
kz_keys 1
kz_wait_for "$PROMPT"

kz_case "a count of 11 is refused with the message, and a key brings the prompt back"
kz_type "11"
kz_keys Enter
kz_wait_for "Must be between 1 and 10"
kz_shows "Press any key. . ." || kz_fail "no key prompt under the message"
kz_type "x"
kz_wait_gone "Must be between 1 and 10"
screen_line 10 | grep -qF "$PROMPT" || kz_fail "the prompt is not on row 10"
kz_shows "11" && kz_fail "the refused count is still in the field"

kz_case "two names, then the confirmation window grows"
kz_type "2"
kz_keys Enter
kz_wait_for "Player  1  ==>"
kz_type "Ann"
kz_keys Enter
kz_wait_for "Player  2  ==>"
kz_type "Bob"
kz_keys Enter
# Watch the window open: some capture must show a frame narrower than the
# final one (whose top-left corner stands in column 15).
grew=no
end=$(($(now_ns) + KZ_DEADLINE_SECONDS * 1000000000))
until kz_shows "$QUESTION"; do
    for row in 15 16 17; do
        line=$(screen_line "$row")
        prefix=${line%%╔*}
        if [ "$prefix" != "$line" ] && [ "${#prefix}" -gt 14 ]; then grew=yes; fi
    done
    [ "$(now_ns)" -lt "$end" ] || kz_fail "timed out waiting for the question"
done
[ "$grew" = yes ] || kz_fail "the confirmation window appeared without growing"
screen_line 14 | grep -qF "Player  1  ==> Ann" || kz_fail "the first player's row is not visible beside the window"
kz_shows "Player  2" && kz_fail "the second player's row is not covered by the window"
screen_line 15 | grep -qF "╔══" || kz_fail "no double frame on row 15"

kz_case "Return and Escape do not answer; n shows No! for about a second and starts over"
kz_keys Enter Escape
kz_type "q"
# An answer would show "Yes!" or "No!" and close the window; wait until the
# screen has been still a while, then the question must still be asked.
kz_wait_still >/dev/null
kz_shows "$QUESTION" || kz_fail "a key other than y or n closed the question"
kz_shows "No!" && kz_fail "a key other than y or n answered"
kz_shows "Yes!" && kz_fail "a key other than y or n answered"
kz_type "n"
shown=$(seconds_shown "No!")
between "$shown" 0.7 2.0 || kz_fail "No! stayed $shown seconds, not about one"
kz_wait_for "$PROMPT"
kz_shows "Ann" && kz_fail "the names typed before are still shown"
kz_shows "$QUESTION" && kz_fail "the window is still open"

kz_case "one player whose name is mended with Backspace and Insert; Y shows Yes! for half a second"
kz_type "1"
kz_keys Enter
kz_wait_for "Player  1  ==>"
kz_type "Zdd"
kz_keys BSpace Left IC
kz_type "e"
kz_keys Enter
kz_wait_for "$QUESTION"
screen_line 14 | grep -qF "Player  1  ==> Zed " || kz_fail "the name was not mended to Zed"
kz_type "Y"
shown=$(seconds_shown "Yes!")
between "$shown" 0.3 1.5 || kz_fail "Yes! stayed $shown seconds, not about half a second"
kz_until 'screen_line 11 | grep -qF "►"' "the pointers on row 11"

kz_case "Down twice and capital P move the pointers three rows; lower-case p does not"
kz_keys Down Down
kz_type "Pp"
# The pointer drawn in light magenta (the VGA's, the nearest of 256 colours:
# 207) stands on row 14; rows left behind keep their pointers in blue on blue.
pointer_colored_on() { kz_screen_colors | sed -n "${1}p" | grep -qP '\e\[([0-9]+;)*38;5;207(;[0-9]+)*m►'; }
kz_until 'pointer_colored_on 14' "the light magenta pointer on row 14"
pointer_colored_on 11 && kz_fail "the pointer on row 11 is still shown"
pointer_colored_on 15 && kz_fail "lower-case p moved the pointer"

kz_case "Return starts the game"
before=$(kz_screen)
kz_keys Enter
kz_wait_change "$before"
kz_wait_for "Zed"
kz_running || kz_fail "the game ended"
echo "player entry: all cases passed"
