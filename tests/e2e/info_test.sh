#!/usr/bin/env bash
# The credits at start-up, and the mail-in form from the menu: viewed on the
# screen, printed through a stand-in spooler first on PATH, and the reports
# when the spooler refuses the form or there is none.
source "$(dirname "$0")/lib.sh" "$1"

CREDITS_PROMPT="Press Return to see the credits."
FORM_PROMPT="Press P to Print  V to View"
READY_PROMPT="Press key when printer ready."

# The maker's texts the game was built with.
settings="$(dirname "$KAZOOT")/generated/info/maker_settings.h"
[ -r "$settings" ] || kz_fail "no maker settings beside the game: $settings"
setting() { sed -n "s/.*$1 = \"\\(.*\\)\";/\\1/p" "$settings"; }
MAKER_NAME=$(setting makerName)
MAKER_ADDRESS=$(setting makerAddress)
MAKER_PHONE=$(setting makerPhone)

# The form's 17 lines.
form_lines() {
    printf '%s\n' "Last Name:                       First Name:" "" \
        "Address:                         City:" "" \
        "State:          Zip Code:        Phone:" "" "" \
        "Mail to the following:" "" "$MAKER_NAME" "" "$MAKER_ADDRESS" "" \
        "Phone: $MAKER_PHONE" "" "" "SUGGESTIONS:"
}

# A stand-in spooler called NAME in folder DIR running BODY.
stand_in() {
    mkdir -p "$1"
    printf '#!/bin/sh\n%s\n' "$3" >"$1/$2"
    chmod +x "$1/$2"
}

# From the opening picture past the credits prompt with KEY.
pass_opening() {
    kz_wait_drawn
    kz_wait_still >/dev/null
    kz_keys Space
    kz_wait_for "$CREDITS_PROMPT"
}

kz_case "the credits prompt waits for Return or Space; Return rolls them readably"
kz_start
pass_opening
kz_keys Escape x Up BSpace
kz_type "C"
kz_wait_still >/dev/null
kz_shows "$CREDITS_PROMPT" || kz_fail "a key other than Return or Space left the prompt"
kz_shows "Press Space Bar to go on." || kz_fail "the prompt's second line is missing"
prompt_row=$(kz_screen | sed -n 10p)
[ "${prompt_row:24:32}" = "$CREDITS_PROMPT" ] || kz_fail "the prompt is not at row 10, column 25: '$prompt_row'"
kz_keys Enter
kz_wait_for "KAZOOT CREDITS"
kz_wait_for "Producers"
screen=$(kz_screen)
author=$(printf '%s\n' "$screen" | grep -F "Author")
[ "${author:21:6}" = "Author" ] || kz_fail "the Author label is not at column 22: '$author'"
[ "${author:42:1}" != " " ] && [ "${author:41:1}" = " " ] || kz_fail "the Author name does not start at column 43: '$author'"
[ -z "$(printf '%s\n' "$screen" | sed -n 25p | tr -d ' ')" ] || kz_fail "row 25 is not blank during the roll"
! kz_shows "Registration Form" || kz_fail "the readable roll passed at once"
kz_wait_for "Registration Form" 40
music=$(kz_screen | grep -F "Music")
[ "${music:21:5}" = "Music" ] && [ "${music:42:1}" != " " ] ||
    kz_fail "the Music line is not laid out at 22 and 43: '$music'"
kz_wait_gone "Registration Form" 10
kz_running || kz_fail "the game ended after the credits"

kz_case "3 and v show the form; a capital V does nothing; a key brings the menu back"
kz_start
menu=$(kz_reach_menu)
kz_type "3"
kz_wait_for "$FORM_PROMPT"
kz_type "V"
kz_wait_still >/dev/null
kz_shows "$FORM_PROMPT" || kz_fail "a capital V left the choice"
kz_type "v"
kz_wait_for "SUGGESTIONS:"
expected=$(form_lines | awk '{ printf "%-80s\n", $0 }'; for _ in $(seq 8); do printf '%80s\n' ""; done)
[ "$(kz_screen)" = "$expected" ] || kz_fail "the viewed form differs from its 17 lines over a blank screen"
kz_keys Enter
kz_wait_gone "SUGGESTIONS:"
[ "$(kz_wait_still)" = "$menu" ] || kz_fail "the menu did not come back after the view"

kz_case "3 and p print the form through the spooler first on PATH, as one job of CR LF lines"
spool="$KZ_TMP/spool"
stand_in "$spool" lp "cat >>'$KZ_TMP/printed'; echo job >>'$KZ_TMP/jobs'; echo 'request id is stand-in-1 (1 file(s))'"
kz_start PATH="$spool:$PATH"
menu=$(kz_reach_menu)
kz_type "3p"
kz_wait_for "$READY_PROMPT"
[ ! -e "$KZ_TMP/printed" ] || kz_fail "the form was printed before the key"
kz_keys Escape
kz_wait_gone "$READY_PROMPT"
[ "$(kz_wait_still)" = "$menu" ] || kz_fail "the menu did not come back after printing (the spooler's output on the screen?)"
[ "$(cat "$KZ_TMP/jobs" 2>/dev/null)" = "job" ] || kz_fail "expected one print job, got: $(cat "$KZ_TMP/jobs" 2>/dev/null)"
cmp -s "$KZ_TMP/printed" <(form_lines | sed 's/$/\r/') ||
    kz_fail "the printed bytes differ from the form: $(od -c "$KZ_TMP/printed" | head -20)"
kz_type "2"
kz_expect_exit 0

kz_case "a spooler that refuses the form ends the game with Device I/O error and its reason"
refusing="$KZ_TMP/refusing"
stand_in "$refusing" lp "cat >/dev/null; echo 'lp: Error - No default destination.' >&2; exit 1"
kz_start PATH="$refusing:$PATH"
kz_reach_menu >/dev/null
kz_type "3p"
kz_wait_for "$READY_PROMPT"
kz_keys Space
kz_wait_for "Device I/O error in module KAZOOT   at address"
kz_wait_for "Hit any key to return to system"
kz_wait_still 700 >/dev/null
kz_keys Space
kz_expect_exit 1
kz_stderr | grep -qF "No default destination" || kz_fail "standard error does not give the spooler's reason: $(kz_stderr)"
kz_expect_restored

kz_case "with no spooler on PATH the game ends with Device unavailable"
bare="$KZ_TMP/bare"
mkdir -p "$bare"
for tool in bash stty mv; do ln -s "$(command -v "$tool")" "$bare/$tool"; done
kz_start PATH="$bare"
kz_reach_menu >/dev/null
kz_type "3p"
kz_wait_for "$READY_PROMPT"
kz_keys Space
kz_wait_for "Device unavailable in module KAZOOT   at address"
kz_wait_still 700 >/dev/null
kz_keys Space
kz_expect_exit 1
kz_stderr | grep -q "lp" || kz_fail "standard error does not say which spooler was missing: $(kz_stderr)"

echo "PASS"
