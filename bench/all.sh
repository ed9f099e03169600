#!/usr/bin/env bash
# Every benchmark, one after the other, into one report (works on a fresh
# clone: the game is built in BUILD_DIR, default build/bench):
#   bench/all.sh [BUILD_DIR] > figures.txt
set -euo pipefail
here=$(dirname "$0")
"$here/idle_cpu.sh" "${1:-}"
echo
"$here/pause_timing.sh" "${1:-}"
echo
"$here/terminal_bytes.sh" "${1:-}"
echo
"$here/startup_memory.sh" "${1:-}"
