#!/usr/bin/env bash
# The program's options as a player types them: --help, --version, a wrong
# option, the host options without a terminal, and --mute at the sound device.
source "$(dirname "$0")/lib.sh" "$1"

# Run the game without a terminal, keeping its status, stdout and stderr.
run() {
    "$KAZOOT" "$@" </dev/null >"$KZ_TMP/out" 2>"$KZ_TMP/err"
    STATUS=$?
    OUT=$(cat "$KZ_TMP/out")
    ERR=$(cat "$KZ_TMP/err")
}

# Check the status and that stderr is exactly one line: expect_one_line_error STATUS TEXT.
expect_one_line_error() {
    [ "$STATUS" -eq "$1" ] || kz_fail "status $STATUS, expected $1 (stderr: $ERR)"
    [ -z "$OUT" ] || kz_fail "an error wrote to standard output: $OUT"
    [ "$(printf '%s\n' "$ERR" | wc -l)" -eq 1 ] || kz_fail "expected one line on standard error, got: $ERR"
    printf '%s\n' "$ERR" | grep -qF -- "$2" || kz_fail "standard error does not say \"$2\": $ERR"
}

kz_case "--version names the project's version, --help the options, both with status 0"
version=$(sed -n 's/^project(kazoot VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
[ -n "$version" ] || kz_fail "no version in CMakeLists.txt's project()"
run --version
[ "$STATUS" -eq 0 ] && [ "$OUT" = "kazoot $version" ] && [ -z "$ERR" ] ||
    kz_fail "--version gave status $STATUS, \"$OUT\", \"$ERR\"; expected \"kazoot $version\""
run --help
[ "$STATUS" -eq 0 ] && [ -z "$ERR" ] || kz_fail "--help gave status $STATUS and \"$ERR\""
for option in --window --terminal --mute --help --version; do
    printf '%s\n' "$OUT" | grep -qe "$option" || kz_fail "--help does not name $option"
done
"$KAZOOT" --help >/dev/full 2>"$KZ_TMP/err"
status=$?
[ "$status" -eq 1 ] || kz_fail "--help onto a full disk gave status $status, expected 1"

kz_case "a wrong command line is one line naming what was wrong, status 2"
run --colour
expect_one_line_error 2 "unknown option '--colour'"
run -z
expect_one_line_error 2 "unknown option '-z'"
run --mute=on
expect_one_line_error 2 "option '--mute' takes no value"
run seven
expect_one_line_error 2 "unexpected argument 'seven'"

kz_case "--terminal without a terminal says so and ends with status 2, even with a display"
DISPLAY=:0 run --terminal
expect_one_line_error 2 "needs a terminal"

kz_case "--window without a display says so and ends with status 2, rather than play unseen"
DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER= run --window
expect_one_line_error 2 "no display"

# The device opens at the first tone: the beep of a refused player count.
refused_count_beeps() {
    kz_keys 1
    kz_wait_for "Number of players"
    kz_type "11"
    kz_keys Enter
    kz_wait_for "Must be between 1 and 10"
}

kz_case "the sound device is opened at the first tone without --mute and never with it"
kz_start SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$KZ_TMP/tones"
kz_reach_menu >/dev/null
[ ! -e "$KZ_TMP/tones" ] || kz_fail "the sound device was opened before any tone"
refused_count_beeps
kz_until '[ -e "$KZ_TMP/tones" ]' "the game to open the sound device"
kz_tmux kill-server
kz_expect_gone
rm -f "$KZ_TMP/tones"
printf '#!/bin/sh\nexec %q --mute\n' "$KAZOOT" >"$KZ_TMP/muted"
chmod +x "$KZ_TMP/muted"
kz_start -g "$KZ_TMP/muted" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$KZ_TMP/tones"
kz_reach_menu >/dev/null
refused_count_beeps
kz_wait_still 500 >/dev/null  # the device opens on a thread of its own: give it time to show up
[ ! -e "$KZ_TMP/tones" ] || kz_fail "the muted game opened the sound device"
kz_tmux kill-server
kz_expect_gone

echo "PASS"
