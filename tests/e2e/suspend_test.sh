#!/usr/bin/env bash
# Ctrl+Z from a shell with job control: the terminal is given back while the
# game is stopped and taken again on fg, with the game going on where it
# was, even when a key came in the same read as the Ctrl+Z (a paste, tmux's
# send-keys, a laggy link), which the terminal throws away.
source "$(dirname "$0")/lib.sh" "$1"

# Whether the game's process is still there (stopped or running).
alive() { kill -0 "$(kz_pid)" 2>/dev/null && [[ "$(ps -o stat= -p "$(kz_pid)")" != Z* ]]; }

# The game started from an interactive shell, so that Ctrl+Z stops it as a job.
start_from_shell() {
    kz_tmux kill-server 2>/dev/null
    KZ_STARTS=$((KZ_STARTS + 1))
    KZ_SOCKET="kazoot-e2e-$$-$KZ_STARTS"
    rm -f "$KZ_TMP"/{pid,status,stderr}
    kz_tmux new-session -d -s "$KZ_SESSION" -x 80 -y 25 \
        "cd $(printf '%q' "$KZ_TMP") && env -i PATH=/usr/bin:/bin HOME=$(printf '%q' "$KZ_TMP") TERM=tmux-256color LANG=C.UTF-8 PS1='shell> ' bash --norc --noprofile -i" ||
        kz_fail "tmux would not start"
    kz_wait_for "shell>"
    # The game alone is the job, as when a player starts it: a script around
    # it would stop at once and let the shell write over the game's screen.
    kz_type "bash -c 'echo \$\$ >pid; exec \"\$0\"' $(printf '%q' "$KAZOOT") 2>stderr"
    kz_keys Enter
    kz_until '[ -s "$KZ_TMP/pid" ]' "the game to start"
    kz_wait_drawn
    kz_wait_still >/dev/null
}

for keys in "C-z" "Down C-z"; do
    kz_case "$keys at the opening picture, then fg"
    start_from_shell
    picture=$(kz_wait_still)
    # shellcheck disable=SC2086  # the key names are separate words
    kz_keys $keys
    kz_wait_for "Stopped"
    alive || kz_fail "the game ended on Ctrl+Z: $(kz_stderr)"
    kz_type "fg"
    kz_keys Enter
    kz_until '[ "$(kz_wait_still)" = "$picture" ]' "the opening picture again after fg"
    alive || kz_fail "the game ended after fg: $(kz_stderr)"
    kz_keys Space  # the game goes on: the credits' question comes
    kz_wait_for "Press Return to see the credits."
done
echo "PASS"
