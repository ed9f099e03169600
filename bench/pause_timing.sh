#!/usr/bin/env bash
# How exactly timed pauses and delays end on the real terminal host:
#   bench/pause_timing.sh [BUILD_DIR] [COUNT]
source "$(dirname "$0")/build_helper.sh" "${1:-}"
bench_build_game
bench_compile pause_timing
bench_header "pause timing (real terminal host on a pseudo-terminal, real clocks, ${2:-20} pauses each)"
"$BENCH_BUILD/bench/pause_timing" "${2:-20}"
