#!/usr/bin/env bash
# Bytes the terminal host sends for the credits roll and for a two-player
# game, against a full repaint per update and against the cells that changed:
#   bench/terminal_bytes.sh [BUILD_DIR]
source "$(dirname "$0")/build_helper.sh" "${1:-}"
bench_build_game
bench_compile terminal_bytes
bench_header "terminal bytes (real terminal host on a pseudo-terminal, virtual clock)"
for term in xterm-256color tmux-256color; do
    TERM=$term "$BENCH_BUILD/bench/terminal_bytes" "$BENCH_BUILD/images"
done
