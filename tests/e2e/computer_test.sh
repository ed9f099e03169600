#!/usr/bin/env bash
# Two computer players, seated with F3 and F2 at the name fields, play a whole
# game to 1000 at the instant pace, through the keys, to the winner screen
# and back to the menu; a person's keys meanwhile do nothing.
source "$(dirname "$0")/lib.sh" "$1"

# The game with computer players that do not pause between their keys.
cat >"$KZ_TMP/instant" <<SCRIPT
#!/bin/sh
exec $(printf '%q' "$KAZOOT") --instant "\$@"
SCRIPT
chmod +x "$KZ_TMP/instant"

kz_start -g "$KZ_TMP/instant"
kz_reach_menu >/dev/null

kz_case "F3 and F2 seat the hard and the easy computer player"
kz_keys 1
kz_wait_for "Number of players ==>"
kz_type "2"
kz_keys Enter
kz_wait_for "Player  1  ==>"
kz_keys F3
kz_wait_for "Player  1  ==> Hard Hal"
kz_keys Enter
kz_wait_for "Player  2  ==>"
kz_keys F2
kz_wait_for "Player  2  ==> Easy Ed"
kz_keys Enter
kz_wait_for "Are the names correct (Y/N)"
kz_type "y"
kz_until 'kz_screen | sed -n 11p | grep -qF "►"' "the target score's pointers"
kz_keys Enter

kz_case "the computer players play the game through to its winner"
kz_wait_for "it's your roll"
for tries in 1 2 3 4 5; do
    kz_type "i"  # a person's keys do nothing during a computer's turn
    sleep 0.2
    kz_shows "Help Menu" && kz_fail "a person's key opened the rules during a computer's turn"
done
# With computers only, "We have a Winner!" and the winner screen wait for no
# key from the computer: at the instant pace they go by at once, and the game
# is back at the menu by itself.
kz_wait_for "Press 1, 2 or 3" 120
echo "PASS"
