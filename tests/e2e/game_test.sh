#!/usr/bin/env bash
# A whole game as a newcomer plays it: one player, target 1000. Each turn
# rolls, reads the dice off the screen, keeps every 1 and 5 and passes, until
# the winner is announced; then the winner screen and back to the menu.
source "$(dirname "$0")/lib.sh" "$1"
export LC_ALL=C.UTF-8  # substrings count characters, not bytes

# Line N (1-25) of a captured screen given on standard input.
line_of() { sed -n "${1}p"; }

# The number printed from column C of line N of a capture, or 0 when blank.
number_at() {
    local text
    text=$(printf '%s\n' "$1" | line_of "$2")
    text=${text:$(($3 - 1)):8}
    text=${text%%[!0-9 -]*}
    text=${text// /}
    echo "${text:-0}"
}

# Whether the KAZOOT banner's blocks stand in the window's rows.
banner_in() { printf '%s\n' "$1" | sed -n '14,18p' | grep -q "█"; }

kz_start
kz_reach_menu >/dev/null

kz_case "one player named Solo, target 1000"
kz_keys 1
kz_wait_for "Number of players ==>"
kz_type "1"
kz_keys Enter
kz_wait_for "Player  1  ==>"
kz_type "Solo"
kz_keys Enter
kz_wait_for "Are the names correct (Y/N)"
kz_type "y"
kz_until 'kz_screen | line_of 11 | grep -qF "►"' "the target score's pointers"
kz_keys Enter
kz_wait_for "Solo it's your roll"
screen=$(kz_wait_still)
[ "$(number_at "$screen" 21 40)" = 0 ] || kz_fail "the running total does not start at 0"

kz_case "roll, keep the 1s and 5s, pass, until the winner is announced"
kazoots=0
for turn in $(seq 1 60); do
    kz_shows "We have a Winner!" && break
    kz_keys Enter
    screen=$(kz_wait_still 500)
    if banner_in "$screen"; then
        kazoots=$((kazoots + 1))
        kz_until '! banner_in "$(kz_screen)"' "the KAZOOT window to close" 5
        screen=$(kz_wait_still)
        total=$(printf '%s\n' "$screen" | line_of 21)
        total=${total:39:7}
        [ -z "${total// /}" ] || kz_fail "the running total was not wiped by the KAZOOT"
        continue
    fi
    dice=$(printf '%s\n' "$screen" | line_of 10)
    for die in 1 2 3 4 5; do
        face=${dice:$((32 + 3 * die)):1}
        if [ "$face" = 1 ] || [ "$face" = 5 ]; then
            kz_keys Left Left Left Left
            for ((step = 1; step < die; step++)); do kz_keys Right; done
            kz_keys Space
        fi
    done
    screen=$(kz_wait_still)
    running=$(number_at "$screen" 21 40)
    banked=$(number_at "$screen" 11 18)
    kz_keys Down Enter
    kz_until '[ "$(number_at "$(kz_screen)" 11 18)" = $((banked + running)) ] || kz_shows "We have a Winner!"' \
        "the pass to bank $running on top of $banked"
    kz_wait_still >/dev/null
done
kz_shows "We have a Winner!" || kz_fail "no winner after 60 turns"
echo "won after $turn turns and $kazoots KAZOOTs"

kz_case "a key shows the winner screen with the name in its boxes"
kz_keys x
kz_wait_for "Press key for Menu" 25
kz_screen | line_of 7 | grep -qF "│S│o│l│o│" || kz_fail "the winner's name is not on row 7"

kz_case "a key goes back to the menu, and 2 ends the game"
kz_keys x
kz_wait_for "Press 1, 2 or 3"
kz_keys 2
kz_expect_exit 0
kz_expect_restored
echo "game: all cases passed"
