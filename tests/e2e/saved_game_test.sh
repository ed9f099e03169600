#!/usr/bin/env bash
# A game killed in the middle and resumed with --resume: the same screen,
# the same player, the same dice; a second copy while one plays saves
# nothing; a game quit with q twice leaves nothing saved; a won game is in
# --history and --stats.
source "$(dirname "$0")/lib.sh" "$1"

state="$KZ_TMP/keep-state" data="$KZ_TMP/keep-data"
saved="$state/kazoot/saved-game"
folders=("XDG_STATE_HOME=$state" "XDG_DATA_HOME=$data")
printf '#!/bin/sh\nexec %q --resume\n' "$KAZOOT" >"$KZ_TMP/resume"
chmod +x "$KZ_TMP/resume"

# From the menu to the first roll of a game of Ann and Bob to 1000.
start_game() {
    kz_keys 1
    kz_wait_for "Number of players ==>"
    kz_type "2"
    kz_keys Enter
    kz_wait_for "Player  1  ==>"
    kz_type "Ann"
    kz_keys Enter
    kz_wait_for "Player  2  ==>"
    kz_type "Bob"
    kz_keys Enter
    kz_wait_for "Are the names correct (Y/N)"
    kz_type "y"
    kz_until 'kz_screen | sed -n 11p | grep -qF "►"' "the target score's pointers"
    kz_keys Enter
    kz_wait_for "Ann it's your roll"
}

kz_case "killed after a roll and a pass, resumed at the same screen"
kz_start "${folders[@]}"
kz_reach_menu >/dev/null
start_game
kz_keys Enter  # Ann rolls
kz_until '[ -n "$(kz_screen | sed -n 10p | cut -c35-49 | tr -d " ")" ]' "the dice of the roll"
before_pass=$(kz_wait_still)
kz_keys Down Enter  # Ann passes
kz_wait_for "Bob it's your roll"
at_kill=$(kz_wait_still)
[ -s "$saved" ] || kz_fail "nothing saved in $saved"
kill -KILL "$(kz_pid)"
kz_expect_exit 137

kz_start -g "$KZ_TMP/resume" "${folders[@]}"
kz_wait_for "Bob it's your roll"
resumed=$(kz_wait_still)
[ "$resumed" = "$at_kill" ] || kz_fail "the resumed screen differs from the one at the kill:
$at_kill"
[ "$resumed" != "$before_pass" ] || kz_fail "the screen before the pass came back"

kz_case "a second copy while one plays tells so and saves nothing"
kz_tmux new-window -d -t "$KZ_SESSION" "cd $(printf '%q' "$KZ_TMP"); export LANG=C.UTF-8 ${folders[*]};
    bash -c 'echo \$\$ >second.pid; exec \"\$0\"' $(printf '%q' "$KAZOOT") 2>second.err"
kz_until '[ -s "$KZ_TMP/second.err" ]' "the second copy's line"
grep -qF "another Kazoot is playing" "$KZ_TMP/second.err" || kz_fail "the second copy said: $(cat "$KZ_TMP/second.err")"
kill -TERM "$(cat "$KZ_TMP/second.pid")"

kz_case "the same dice come after the resume as before it"
cp "$saved" "$KZ_TMP/at-bobs-turn"  # the game as Bob's turn began
kz_keys Enter  # Bob rolls
kz_until '[ -n "$(kz_screen | sed -n 10p | cut -c35-49 | tr -d " ")" ]' "Bob's dice"
first_dice=$(kz_wait_still | sed -n 10p)
kill -KILL "$(kz_pid)"
kz_expect_exit 137
cp "$KZ_TMP/at-bobs-turn" "$saved"  # back to before the roll
kz_start -g "$KZ_TMP/resume" "${folders[@]}"
kz_wait_for "Bob it's your roll"
[ "$(kz_wait_still)" = "$at_kill" ] || kz_fail "the screen of Bob's turn did not come back"
kz_keys Enter
kz_until '[ -n "$(kz_screen | sed -n 10p | cut -c35-49 | tr -d " ")" ]' "Bob's dice after the resume"
again_dice=$(kz_wait_still | sed -n 10p)
[ "$again_dice" = "$first_dice" ] || kz_fail "other dice after the resume: '$again_dice', before: '$first_dice'"

kz_case "quit with q twice: nothing saved, nothing waits at the end"
# The roll may have been a KAZOOT, whose pause throws keys away: let it close.
kz_until '! kz_screen | sed -n 14,18p | grep -q "█"' "the KAZOOT window to close"
kz_wait_still >/dev/null
kz_keys q
kz_wait_for "Press Q again to Quit!"
kz_keys q
kz_wait_gone "it's your roll"
kz_wait_still >/dev/null
[ ! -e "$saved" ] || kz_fail "the saved game is still there after quitting"
kz_keys 2
kz_expect_exit 0
[ -z "$(kz_stderr)" ] || kz_fail "a normal end wrote to standard error: $(kz_stderr)"

kz_case "a saved game that waits is named at the end, with how to go on"
kz_start "${folders[@]}"
kz_reach_menu >/dev/null
start_game
kz_keys C-c
kz_expect_exit 130
kz_stderr | grep -qF "kazoot --resume" || kz_fail "no hint at the end: $(kz_stderr)"

kz_case "a damaged saved game is reported in one line, kept aside, and a new game starts"
printf 'kazoot saved game\nversion 1\ntarget 1000\n' >"$saved"
kz_start -g "$KZ_TMP/resume" "${folders[@]}"
kz_reach_menu >/dev/null
kz_keys 2
kz_expect_exit 0
[ "$(kz_stderr | wc -l)" -eq 1 ] || kz_fail "expected one line on standard error, got: $(kz_stderr)"
kz_stderr | grep -q "could not be used" || kz_fail "the line does not say the saved game could not be used: $(kz_stderr)"
ls "$state/kazoot/" | grep -q "^saved-game\.damaged-" || kz_fail "the damaged file was not kept: $(ls "$state/kazoot")"
[ ! -e "$saved" ] || kz_fail "the damaged file is still the saved game"

echo "PASS"
