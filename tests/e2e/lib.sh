# Shared helpers for the end-to-end tests: the built game in tmux on a
# private socket, keys in with send-keys, the screen back with capture-pane.
# A test script sources this file with the game's path as its first argument:
#   source "$(dirname "$0")/lib.sh" "$1"
# Every wait polls the screen against a deadline; nothing sleeps to wait.

KAZOOT=${1:?usage: $0 /path/to/kazoot}
KAZOOT=$(realpath "$KAZOOT")
KZ_TMP=$(mktemp -d "${TMPDIR:-/tmp}/kazoot-e2e.XXXXXX")
KZ_SOCKET="kazoot-e2e-$$-0"
KZ_STARTS=0
KZ_SESSION=game
KZ_DEADLINE_SECONDS=${KZ_DEADLINE_SECONDS:-10}
KZ_CASE=""
export LC_ALL=C.UTF-8  # the screen is UTF-8: count characters, not bytes

# Kill this test's tmux server and remove its files, however the test ends.
kz_cleanup() {
    tmux -L "$KZ_SOCKET" kill-server 2>/dev/null
    rm -rf "$KZ_TMP"
}
trap kz_cleanup EXIT

# Run tmux on this test's private socket.
kz_tmux() { tmux -L "$KZ_SOCKET" -f /dev/null "$@"; }

# Name the case that failures report.
kz_case() { KZ_CASE=$1; echo "--- $1"; }

# Fail the test: the message, the case, the screen and the game's stderr.
kz_fail() {
    echo "FAIL${KZ_CASE:+ [$KZ_CASE]}: $*" >&2
    echo "----- screen -----" >&2
    kz_screen >&2 2>/dev/null
    echo "----- game stderr -----" >&2
    cat "$KZ_TMP/stderr" >&2 2>/dev/null
    exit 1
}

# Start the game in a fresh session: kz_start [-x COLUMNS] [-y ROWS] [-g GAME] [VAR=value ...].
# The wrapper records the game's pid, stderr, exit status and the terminal
# modes before and after, then keeps the pane open so the restored screen can be read.
kz_start() {
    local columns=80 rows=25 game=$KAZOOT
    while [ $# -gt 0 ]; do
        case $1 in
            -x) columns=$2; shift 2 ;;
            -y) rows=$2; shift 2 ;;
            -g) game=$(realpath "$2"); shift 2 ;;
            *) break ;;
        esac
    done
    # Each start gets a server of its own: a server still shutting down after
    # kill-server would make a new session on the same socket fail.
    kz_tmux kill-server 2>/dev/null
    KZ_STARTS=$((KZ_STARTS + 1))
    KZ_SOCKET="kazoot-e2e-$$-$KZ_STARTS"
    rm -f "$KZ_TMP"/{pid,status,stderr,stty_before,stty_after}
    {
        echo "cd $(printf '%q' "$KZ_TMP")"
        echo "export LANG=C.UTF-8"
        # Saved games and the history in folders of this start's own, unless the case gives its own.
        echo "export XDG_STATE_HOME=$(printf '%q' "$KZ_TMP/state-$KZ_STARTS") XDG_DATA_HOME=$(printf '%q' "$KZ_TMP/data-$KZ_STARTS")"
        echo "ulimit -c 0"  # a crash case leaves no core file behind
        local assignment
        for assignment in "$@"; do echo "export ${assignment%%=*}=$(printf '%q' "${assignment#*=}")"; done
        echo 'stty -g >stty_before'
        echo "bash -c 'echo \$\$ >pid; exec \"\$0\"' $(printf '%q' "$game") 2>stderr"
        echo 'echo $? >status.new; mv status.new status'
        echo 'stty -g >stty_after'
        echo 'read -r _'
    } >"$KZ_TMP/run.sh"
    kz_tmux new-session -d -s "$KZ_SESSION" -x "$columns" -y "$rows" "bash $KZ_TMP/run.sh" ||
        kz_fail "tmux would not start"
    kz_until '[ -s "$KZ_TMP/pid" ]' "the game to start"
}

# The screen as plain text, every line its full width: blanks the game
# cleared and blanks it wrote look the same, so both count as blanks.
kz_screen() {
    local width line screen=""
    width=$(kz_tmux display-message -p -t "$KZ_SESSION" '#{pane_width}')
    while IFS= read -r line; do
        printf -v line '%s%*s' "$line" $((width > ${#line} ? width - ${#line} : 0)) ''
        screen+=$line$'\n'
    done < <(kz_tmux capture-pane -p -N -t "$KZ_SESSION")
    printf '%s' "$screen"  # in one write, so a reader that stops early cannot fail it
}

# The screen with colour escapes (the colour state runs on across lines).
kz_screen_colors() { kz_tmux capture-pane -p -N -e -t "$KZ_SESSION"; }

# Cut a rectangle out of a capture on stdin: kz_cut FIRST_ROW LAST_ROW FIRST_COLUMN WIDTH (from 1).
kz_cut() {
    local line row=0
    while IFS= read -r line; do
        row=$((row + 1))
        if [ "$row" -ge "$1" ] && [ "$row" -le "$2" ]; then printf '%s\n' "${line:$(($3 - 1)):$4}"; fi
    done
}

# Send tmux key names (Up Down Left Right Home End PPage NPage IC DC BSpace Enter Space Escape C-c).
kz_keys() { kz_tmux send-keys -t "$KZ_SESSION" "$@"; }

# Send text literally, one key per character.
kz_type() { kz_tmux send-keys -t "$KZ_SESSION" -l "$1"; }

# Wait until a shell condition holds: kz_until CONDITION WHAT [SECONDS]. The
# condition is evaluated here, so it names its values through variables.
kz_until() {
    local end=$(($(date +%s%N) + ${3:-$KZ_DEADLINE_SECONDS} * 1000000000))
    until eval "$1"; do
        [ "$(date +%s%N)" -lt "$end" ] || kz_fail "timed out waiting for $2"
        sleep 0.025
    done
}

# Whether the screen shows a text (a fixed string, not a pattern).
kz_shows() { kz_screen | grep -qF -- "$1"; }

# Wait until the screen shows a text.
kz_wait_for() { local kz_text=$1; kz_until 'kz_shows "$kz_text"' "\"$1\" on the screen" "${2:-}"; }

# Wait until the screen no longer shows a text.
kz_wait_gone() { local kz_text=$1; kz_until '! kz_shows "$kz_text"' "\"$1\" to go" "${2:-}"; }

# Wait until the screen is different from a capture taken earlier.
kz_wait_change() { local kz_before=$1; kz_until '[ "$(kz_screen)" != "$kz_before" ]' "the screen to change" "${2:-}"; }

# Wait until the screen holds something other than blanks.
kz_wait_drawn() { kz_until 'kz_screen | grep -q "[^[:space:]]"' "the game to draw" "${1:-}"; }

# Wait until the screen has stayed the same for QUIET_MS (default 300), then print it.
kz_wait_still() {
    local quiet_ns=$((${1:-300} * 1000000)) end=$(($(date +%s%N) + KZ_DEADLINE_SECONDS * 1000000000))
    local last now since
    last=$(kz_screen)
    since=$(date +%s%N)
    for (( ; ; )); do
        sleep 0.025
        now=$(kz_screen)
        if [ "$now" != "$last" ]; then
            last=$now
            since=$(date +%s%N)
        elif [ $(($(date +%s%N) - since)) -ge "$quiet_ns" ]; then
            printf '%s\n' "$now"
            return 0
        fi
        [ "$(date +%s%N)" -lt "$end" ] || kz_fail "timed out waiting for the screen to settle"
    done
}

# From the opening picture to the settled menu: a key, the credits hurried
# with Space, a key on the devotional picture. Prints the menu's screen.
kz_reach_menu() {
    local screen
    kz_wait_drawn
    screen=$(kz_wait_still)
    kz_keys Space
    kz_wait_change "$screen"
    if kz_shows "Press Return to see the credits."; then
        kz_keys Space
        kz_wait_gone "Press Return to see the credits."
    fi
    screen=$(kz_wait_still)
    kz_keys Space
    kz_wait_change "$screen"
    kz_wait_still
}

# The game's process id.
kz_pid() { cat "$KZ_TMP/pid"; }

# Wait until the game's process has gone, however it ended.
kz_expect_gone() { local kz_game; kz_game=$(kz_pid); kz_until '! kill -0 "$kz_game" 2>/dev/null' "the game's process to go" "${1:-}"; }

# Whether the game is still running.
kz_running() { [ ! -s "$KZ_TMP/status" ]; }

# Wait for the game to end and check its exit status: kz_expect_exit STATUS [SECONDS].
kz_expect_exit() {
    kz_until '[ -s "$KZ_TMP/status" ]' "the game to end" "${2:-}"
    local status
    status=$(cat "$KZ_TMP/status")
    [ "$status" = "$1" ] || kz_fail "exit status $status, expected $1"
    ! kill -0 "$(kz_pid)" 2>/dev/null || kz_fail "the game's process is still there"
}

# What the game wrote to standard error.
kz_stderr() { cat "$KZ_TMP/stderr"; }

# Check the terminal after the game ended: modes as before, normal screen, cursor shown.
kz_expect_restored() {
    kz_until '[ -s "$KZ_TMP/stty_after" ]' "the terminal modes after the game"
    cmp -s "$KZ_TMP/stty_before" "$KZ_TMP/stty_after" ||
        kz_fail "terminal modes not restored: $(cat "$KZ_TMP/stty_before") became $(cat "$KZ_TMP/stty_after")"
    local state
    state=$(kz_tmux display-message -p -t "$KZ_SESSION" '#{alternate_on} #{cursor_flag}')
    [ "$state" = "0 1" ] || kz_fail "screen not restored (alternate screen, cursor shown: $state, expected 0 1)"
}

# Percent of one core the game used over SECONDS (default 10), from /proc.
kz_cpu_percent() {
    local pid seconds=${1:-10} hz before after
    pid=$(kz_pid)
    hz=$(getconf CLK_TCK)
    before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    sleep "$seconds"
    after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f\n", 100 * t / hz / s }'
}
