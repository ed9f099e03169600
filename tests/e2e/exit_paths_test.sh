#!/usr/bin/env bash
# Every way the game can end on a real terminal: the menu's "2", the fatal
# report, Ctrl+C, SIGTERM, the terminal closing under it (SIGHUP) and a
# crash signal. Each must leave the terminal as it found it and the process
# gone within a second, with nothing of the game left running.
source "$(dirname "$0")/lib.sh" "$1"

CREDITS_PROMPT="Press Return to see the credits."
GONE_WITHIN_MS=1000

# A copy of the game under this test's own folder, so any process left
# behind can be told from every other kazoot on the machine.
game_dir="$KZ_TMP/game"
mkdir -p "$game_dir/images"
cp "$KAZOOT" "$game_dir/kazoot"
cp "$(dirname "$KAZOOT")"/images/*.dat "$game_dir/images/"
GAME="$game_dir/kazoot"

# Into the credits rolling at the readable pace, one timed pause after another.
reach_credits() {
    kz_wait_drawn
    kz_wait_still >/dev/null
    kz_keys Space
    kz_wait_for "$CREDITS_PROMPT"
    kz_keys Enter
    kz_wait_for "KAZOOT CREDITS"
}

# From the opening picture to the settled menu.
reach_menu_quietly() { kz_reach_menu >/dev/null; }

# From the menu to the first turn of a one-player game.
reach_play_field() {
    reach_menu_quietly
    kz_keys 1
    kz_wait_for "Number of players"
    kz_type "1"
    kz_keys Enter
    kz_wait_for "Player  1"
    kz_type "ann"
    kz_keys Enter
    kz_wait_for "(Y/N)"
    kz_type "y"
    kz_wait_gone "(Y/N)"
    kz_wait_still >/dev/null
    kz_keys Enter
    kz_wait_for "ann it's your roll"
}

# Wait until the game's process is gone, at most GONE_WITHIN_MS after `since`
# (nanoseconds); then check that no process of this copy is left.
expect_gone_within() {
    local since=$1 pid
    pid=$(kz_pid)
    local end=$((since + GONE_WITHIN_MS * 1000000))
    # A zombie has ended; reaping it is its parent's (the shell's) business.
    while kill -0 "$pid" 2>/dev/null && [[ "$(ps -o stat= -p "$pid" 2>/dev/null)" != Z* ]]; do
        if [ "$(date +%s%N)" -ge "$end" ]; then
            local state
            state=$(ps -o stat=,pcpu= -p "$pid" 2>/dev/null)
            kz_fail "the game (pid $pid, state $state) was still there ${GONE_WITHIN_MS} ms later"
        fi
        sleep 0.01
    done
    echo "    gone after $((($(date +%s%N) - since) / 1000000)) ms"
    local left
    left=$(ps -eo pid=,stat=,pcpu=,args= | grep -F -- "$GAME" | grep -v grep || true)
    [ -z "$left" ] || kz_fail "processes of the game were left behind: $left"
}

# The exit status the wrapper recorded.
expect_status() {
    kz_until '[ -s "$KZ_TMP/status" ]' "the exit status" 2
    [ "$(cat "$KZ_TMP/status")" = "$1" ] || kz_fail "exit status $(cat "$KZ_TMP/status"), expected $1"
}

# One case: name, where to get to, what to do there, the status expected.
exit_case() {
    local name=$1 reach=$2 action=$3 status=$4
    kz_case "$name"
    kz_start -g "$GAME"
    "$reach"
    local since
    since=$(date +%s%N)
    eval "$action"
    expect_gone_within "$since"
    expect_status "$status"
    kz_expect_restored
}

# Where    | what is done                  | status
exit_case "the menu's 2"                  reach_menu_quietly       'kz_keys 2'                       0
exit_case "Ctrl+C at the menu"            reach_menu_quietly       'kz_keys C-c'                     130
exit_case "Ctrl+C on the play field"      reach_play_field 'kz_keys C-c'                     130
exit_case "SIGTERM on the play field"     reach_play_field 'kill -TERM "$(kz_pid)"'          143
exit_case "SIGTERM in the credits' pauses" reach_credits  'kill -TERM "$(kz_pid)"'          143
exit_case "SIGSEGV on the play field"     reach_play_field 'kill -SEGV "$(kz_pid)"'          139
exit_case "SIGABRT at the menu"           reach_menu_quietly       'kill -ABRT "$(kz_pid)"'          134

kz_case "the fatal report ends the game a key later"
rm "$game_dir/images/menu.dat"
kz_start -g "$GAME"
kz_wait_drawn
kz_wait_still >/dev/null
kz_keys Space
kz_wait_for "$CREDITS_PROMPT"
kz_keys Space
kz_wait_gone "$CREDITS_PROMPT"
kz_wait_still >/dev/null
kz_keys Space
kz_wait_for "Hit any key to return to system"
kz_wait_still 700 >/dev/null  # keys during the report's short pause are thrown away
since=$(date +%s%N)
kz_keys Space
expect_gone_within "$since"
expect_status 1
kz_expect_restored
cp "$(dirname "$KAZOOT")/images/menu.dat" "$game_dir/images/"

kz_case "the terminal closing under the game (SIGHUP) ends it"
kz_start -g "$GAME"
reach_play_field
since=$(date +%s%N)
kz_tmux kill-session -t "$KZ_SESSION"
expect_gone_within "$since"

kz_case "the terminal closing at the menu ends it"
kz_start -g "$GAME"
reach_menu_quietly
since=$(date +%s%N)
kz_tmux kill-session -t "$KZ_SESSION"
expect_gone_within "$since"

echo "PASS"
