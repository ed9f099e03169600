# Shared by the benchmark scripts: where the game is built and how to
# compile a helper program against its libraries. Source it:
#   source "$(dirname "$0")/build_helper.sh" [BUILD_DIR]
set -euo pipefail
BENCH_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_BUILD=$(realpath -m "${1:-$BENCH_ROOT/build/bench}")  # -m: the folder need not exist yet
export LANG=C.UTF-8

# Configure and build the game in BENCH_BUILD (optimised, as players get it).
bench_build_game() {
    cmake -S "$BENCH_ROOT" -B "$BENCH_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAZOOT_TESTS=OFF >/dev/null
    cmake --build "$BENCH_BUILD" -j"$(nproc)" --target kazoot kazoot_images kazoot_scripted >/dev/null
}

# Compile bench/NAME.cpp against the game's libraries into BENCH_BUILD/bench/NAME.
bench_compile() {
    local name=$1
    mkdir -p "$BENCH_BUILD/bench"
    # shellcheck disable=SC2046
    c++ -std=c++20 -O2 -I"$BENCH_ROOT" -I"$BENCH_BUILD/generated" "$BENCH_ROOT/bench/$name.cpp" \
        "$BENCH_BUILD/hosts/terminal/libkazoot_terminal.a" "$BENCH_BUILD/hosts/sound/libkazoot_sound.a" \
        "$BENCH_BUILD/hosts/spooler/libkazoot_spooler.a" "$BENCH_BUILD/hosts/scripted/libkazoot_scripted.a" \
        "$BENCH_BUILD/hosts/clock/libkazoot_clock.a" \
        "$BENCH_BUILD/libkazoot_core.a" \
        $(pkg-config --libs ncursesw sdl2 alsa) -pthread -o "$BENCH_BUILD/bench/$name"
}

# Compile bench/anchor.cpp, the minimal ncurses programs the figures are set against.
bench_compile_anchor() {
    mkdir -p "$BENCH_BUILD/bench"
    # shellcheck disable=SC2046
    c++ -std=c++20 -O2 "$BENCH_ROOT/bench/anchor.cpp" $(pkg-config --cflags --libs ncursesw) -o "$BENCH_BUILD/bench/anchor"
}

# Where and from what the figures come.
bench_header() {
    echo "# $1"
    echo "run: $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git -C "$BENCH_ROOT" rev-parse --short HEAD)$(git -C "$BENCH_ROOT" diff --quiet HEAD -- . 2>/dev/null || echo ' (with local changes)'), build $BENCH_BUILD"
    echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(uname -sr)"
}
