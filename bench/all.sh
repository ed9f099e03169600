#!/usr/bin/env bash
# Every benchmark, one after the other, into one report:
#   bench/all.sh [BUILD_DIR] > figures.txt
set -euo pipefail
here=$(dirname "$0")
"$here/idle_cpu.sh" "${1:-}"
echo
"$here/terminal_bytes.sh" "${1:-}"
echo
"$here/startup_memory.sh" "${1:-}"
