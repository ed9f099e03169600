# Shared by the benchmark scripts: where the game is built and how to
# build a benchmark program. Source it:
#   source "$(dirname "$0")/build_helper.sh" [BUILD_DIR]
set -euo pipefail
BENCH_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_BUILD=$(realpath -m "${1:-$BENCH_ROOT/build/bench}")  # -m: the folder need not exist yet
export LANG=C.UTF-8

# Configure and build the game in BENCH_BUILD (optimised, as players get it).
bench_build_game() {
    cmake -S "$BENCH_ROOT" -B "$BENCH_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAZOOT_TESTS=OFF >/dev/null
    cmake --build "$BENCH_BUILD" -j"${KAZOOT_JOBS:-6}" --target kazoot kazoot_images >/dev/null
}

# Build the benchmark program bench/NAME.cpp (bench/CMakeLists.txt) into BENCH_BUILD/bench/NAME.
bench_compile() {
    cmake --build "$BENCH_BUILD" -j"${KAZOOT_JOBS:-6}" --target "bench_$1" >/dev/null
}

# Build bench/anchor.cpp, the minimal ncurses programs the figures are set against.
bench_compile_anchor() {
    bench_compile anchor
}

# Where and from what the figures come.
bench_header() {
    echo "# $1"
    echo "run: $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git -C "$BENCH_ROOT" rev-parse --short HEAD)$(git -C "$BENCH_ROOT" diff --quiet HEAD -- . 2>/dev/null || echo ' (with local changes)'), build $BENCH_BUILD"
    echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(uname -sr)"
}
