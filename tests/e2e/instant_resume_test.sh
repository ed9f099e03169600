#!/usr/bin/env bash
# --instant holds after --resume, in the terminal and in the window alike:
# a game of two computer players, saved at its first turn, is resumed twice
# on each host, at a person's pace and at the instant pace. From the same
# saved game the dice and the moves are the same, so the instant run must
# reach the same number of rolls sooner by a pause for each key. The rolls
# are read from the saved game, which the game writes after every move on
# every host.
source "$(dirname "$0")/lib.sh" "$1"

state="$KZ_TMP/keep-state"
saved="$state/kazoot/saved-game"
ROLLS=3             # rolls to time from the resume on
KEY_PAUSE_MS=330    # a computer player's pause before each key at a person's pace
LEAST_SAVED_MS=$((ROLLS * KEY_PAUSE_MS * 3 / 4))  # at least one key a roll, with room for a busy machine

# The rolls thrown so far in a saved game: the third value of each player line.
rolls_in() { awk '$1 == "player" { n += $4 } END { print n + 0 }' "$1" 2>/dev/null; }

kz_case "a game of two computer players, saved at its first turn"
kz_start "XDG_STATE_HOME=$state"
kz_reach_menu >/dev/null
kz_keys 1
kz_wait_for "Number of players ==>"
kz_type "2"
kz_keys Enter
for seat in 1 2; do
    kz_wait_for "Player  $seat  ==>"
    kz_keys F2
    kz_wait_for "Player  $seat  ==> Easy"
    kz_keys Enter
done
kz_wait_for "Are the names correct (Y/N)"
kz_type "y"
kz_until 'kz_screen | sed -n 11p | grep -qF "►"' "the target score's pointers"
kz_keys Enter
kz_until '[ -s "$saved" ]' "the first saved game"
kill -KILL "$(kz_pid)"
kz_expect_exit 137
cp "$saved" "$KZ_TMP/first-turn"
start_rolls=$(rolls_in "$KZ_TMP/first-turn")

# The game on a host from the saved game at its first turn, until ROLLS more
# rolls are saved; sets ELAPSED_MS to the milliseconds from its start:
# time_resumed HOST OPTION...
time_resumed() {
    local host=$1 started rolls pid
    shift
    mkdir -p "$state/kazoot"
    cp "$KZ_TMP/first-turn" "$saved"
    started=$(date +%s%N)
    if [ "$host" = terminal ]; then
        printf '#!/bin/sh\nexec %q --terminal --mute --resume %s\n' "$KAZOOT" "$*" >"$KZ_TMP/resume"
        chmod +x "$KZ_TMP/resume"
        kz_start -g "$KZ_TMP/resume" "XDG_STATE_HOME=$state"
        pid=$(kz_pid)
    else
        # The window on SDL's dummy video driver: no display is needed.
        SDL_VIDEODRIVER=dummy XDG_STATE_HOME="$state" "$KAZOOT" --window --mute --resume "$@" \
            2>"$KZ_TMP/window.err" </dev/null &
        pid=$!
    fi
    for ((;;)); do
        rolls=$(rolls_in "$saved")
        [ "$rolls" -ge $((start_rolls + ROLLS)) ] && break
        kill -0 "$pid" 2>/dev/null || kz_fail "the game in the $host ended: $(cat "$KZ_TMP/window.err" 2>/dev/null)"
        [ $(($(date +%s%N) - started)) -lt $((KZ_DEADLINE_SECONDS * 4 * 1000000000)) ] ||
            kz_fail "not $ROLLS rolls in the $host within $((KZ_DEADLINE_SECONDS * 4)) s (saved: $rolls of them;" \
                "the state folder: $(ls -la "$state/kazoot" 2>&1); the window's errors: $(cat "$KZ_TMP/window.err" 2>&1))"
        sleep 0.02
    done
    ELAPSED_MS=$((($(date +%s%N) - started) / 1000000))
    kill -KILL "$pid"
    if [ "$host" = terminal ]; then
        kz_expect_exit 137
    else
        wait "$pid" 2>/dev/null
    fi
    return 0
}

for host in terminal window; do
    kz_case "resumed in the $host, the instant pace is quicker by a pause a key"
    time_resumed "$host"
    paced=$ELAPSED_MS
    time_resumed "$host" --instant
    instant=$ELAPSED_MS
    echo "$ROLLS rolls in the $host: $paced ms at a person's pace, $instant ms at the instant pace"
    [ $((paced - instant)) -ge "$LEAST_SAVED_MS" ] ||
        kz_fail "--instant after --resume saved $((paced - instant)) ms over $ROLLS rolls, not $LEAST_SAVED_MS"
done
echo "PASS"
