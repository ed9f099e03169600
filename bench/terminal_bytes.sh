#!/usr/bin/env bash
# Bytes the terminal host sends for the credits roll and for a two-player
# game, against a reference encoder that sends only the cells that look
# different, under both TERMs and in each kind of colour sequence; and what
# a room device of kazoot-server receives for the very same screens (its
# screen frames, permessage-deflate as the server's Beast sets it):
#   bench/terminal_bytes.sh [BUILD_DIR]
source "$(dirname "$0")/build_helper.sh" "${1:-}"
bench_build_game
bench_compile terminal_bytes
bench_header "terminal bytes (real terminal host on a pseudo-terminal, virtual clock)"
for colors in 256 direct sixteen; do
    for term in xterm-256color tmux-256color; do
        TERM=$term "$BENCH_BUILD/bench/terminal_bytes" "$BENCH_BUILD/images" "$colors"
    done
done
