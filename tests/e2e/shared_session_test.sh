#!/usr/bin/env bash
# One game, several terminals: the game runs in a named tmux session and more
# tmux clients attach to it, as players on other machines do over SSH. Each
# client here is a terminal of its own: a pane of a second tmux server running
# `tmux attach`, 80 x 26 so the game's 80 x 25 sits above the status line.
source "$(dirname "$0")/lib.sh" "$1"

OUTER="$KZ_SOCKET-outer"
outer() { tmux -L "$OUTER" -f /dev/null "$@"; }
trap 'outer kill-server 2>/dev/null; kz_cleanup' EXIT

# Attach a client to the game's session in a terminal of its own: attach NAME [-r].
attach() {
    local name=$1 inner
    shift
    inner=$(printf 'env LANG=C.UTF-8 TMUX= tmux -u -L %q attach-session %s -t %q' "$KZ_SOCKET" "$*" "$KZ_SESSION")
    outer new-session -d -s "$name" -x 80 -y 26 "$inner" || kz_fail "no terminal for client $name"
    CLIENTS=$((CLIENTS + 1))
    kz_until '[ "$(kz_tmux list-clients -t "$KZ_SESSION" | wc -l)" -eq "$CLIENTS" ]' "client $name to attach"
}

# What a client's terminal shows of the game: its first 25 rows.
client_screen() { outer capture-pane -p -N -t "$1" | head -n 25; }

# Wait until a client shows exactly what the game's own pane shows.
expect_same_screen() {
    local kz_client=$1
    kz_until '[ "$(client_screen "$kz_client")" = "$(kz_screen)" ]' "client $1 to show the game's screen"
}

# Send tmux key names to a client's terminal, as its player typing.
client_keys() {
    local name=$1
    shift
    outer send-keys -t "$name" "$@"
}

kz_case "two clients attached to the game's session both see its screen"
kz_start
kz_wait_drawn
opening=$(kz_wait_still)
CLIENTS=0
attach player1
attach player2
attach watcher -r
kz_until '[ "$(kz_tmux display-message -p -t "$KZ_SESSION" "#{window_width}x#{window_height}")" = 80x25 ]' \
    "the game's window to stay 80 x 25 with the clients attached"
[ "$(kz_screen)" = "$opening" ] || kz_fail "attaching the clients changed the game's screen"
expect_same_screen player1
expect_same_screen player2
expect_same_screen watcher

kz_case "a key from either client reaches the game, and every client sees the result"
client_keys player1 Space
kz_wait_change "$opening"
if kz_shows "Press Return to see the credits."; then
    client_keys player2 Space
    kz_wait_gone "Press Return to see the credits."
fi
devotional=$(kz_wait_still)
expect_same_screen player1
expect_same_screen player2

kz_case "a read-only client watches but its keys do not reach the game"
client_keys watcher Space
kz_wait_still >/dev/null
[ "$(kz_screen)" = "$devotional" ] || kz_fail "a key from the read-only client moved the game on"
expect_same_screen watcher

kz_case "the second client's key goes on to the menu and the first one's quits it"
client_keys player2 Space
kz_wait_change "$devotional"
kz_wait_still >/dev/null
expect_same_screen player1
expect_same_screen player2
expect_same_screen watcher
client_keys player1 2
kz_expect_exit 0
[ -z "$(kz_stderr)" ] || kz_fail "the game wrote to standard error: $(kz_stderr)"

echo "PASS"
