#!/usr/bin/env bash
# Where the bell rings: through the sound card when there is one, else as
# the terminal's own bell (the BEL the terminal is sent): muted, or with no
# sound card to open, a refused key still rings. SDL is loaded only for the
# first tone, never for a muted game in the terminal.
source "$(dirname "$0")/lib.sh" "$1"

# Start the game (kz_start's arguments), keep what it sends the terminal from
# then on, and let it refuse a player count: the refusal beeps.
refuse_a_count() {
    kz_start "$@"
    rm -f "$KZ_TMP/sent"
    kz_tmux pipe-pane -o -t "$KZ_SESSION" "cat >>$(printf '%q' "$KZ_TMP/sent")"
    kz_reach_menu >/dev/null
    sdl_at_menu=$(sdl_loaded && echo yes || echo no)
    kz_keys 1
    kz_wait_for "Number of players"
    kz_type "11"
    kz_keys Enter
    kz_wait_for "Must be between 1 and 10"
    kz_wait_still 500 >/dev/null  # the bell is sent with the message, on a thread of its own for the card
}

# Whether the game has SDL (the window's and the sound card's library) loaded.
sdl_loaded() { grep -q 'libSDL2' "/proc/$(kz_pid)/maps"; }

# Whether the terminal was sent a bell.
terminal_rang() { [ -s "$KZ_TMP/sent" ] && tr -dc '\a' <"$KZ_TMP/sent" | grep -q .; }

printf '#!/bin/sh\nexec %q --mute\n' "$KAZOOT" >"$KZ_TMP/muted"
chmod +x "$KZ_TMP/muted"

kz_case "muted, the bell is the terminal's own"
refuse_a_count -g "$KZ_TMP/muted" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$KZ_TMP/tones"
terminal_rang || kz_fail "the muted game's refusal sent the terminal no bell"
[ ! -e "$KZ_TMP/tones" ] || kz_fail "the muted game opened the sound device"
! sdl_loaded || kz_fail "the muted game in a terminal loaded SDL"
kz_tmux kill-server
kz_expect_gone

kz_case "with no sound card to open, the bell is the terminal's own"
refuse_a_count SDL_AUDIODRIVER=no-such-sound-card
terminal_rang || kz_fail "with no sound card the refusal sent the terminal no bell"
kz_running || kz_fail "the game ended without a sound card"
kz_tmux kill-server
kz_expect_gone

kz_case "with a sound card, the bell rings there and not on the terminal"
refuse_a_count SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$KZ_TMP/tones"
kz_until '[ -s "$KZ_TMP/tones" ]' "the bell to reach the sound card"
[ "$sdl_at_menu" = no ] || kz_fail "SDL was loaded before the first tone"
! terminal_rang || kz_fail "the terminal was sent a bell although the sound card rang it"
kz_tmux kill-server
kz_expect_gone

echo "PASS"
