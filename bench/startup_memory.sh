#!/usr/bin/env bash
# Time from start to the first picture on the terminal (median of RUNS,
# default 7), side by side with a minimal full-screen colour ncurses program,
# and the game's peak memory (VmHWM) after start-up, the credits, the menu,
# the mail-in form and a game of a few rolls. The game runs with the default
# sound setting (SDL_AUDIODRIVER unset) and, for comparison, the dummy driver:
#   bench/startup_memory.sh [BUILD_DIR] [RUNS]
source "$(dirname "$0")/build_helper.sh" "${1:-}"
runs=${2:-7}
bench_build_game
bench_compile_anchor
bench_header "start-up time and peak memory (on a pseudo-terminal, TERM=xterm-256color)"
unset SDL_AUDIODRIVER
TERM=xterm-256color python3 - "$BENCH_BUILD/kazoot" "$runs" "$BENCH_BUILD/bench/anchor" <<'PY'
import os, pty, select, statistics, sys, time

game, runs, anchor = sys.argv[1], int(sys.argv[2]), sys.argv[3]

def start(program=None, env=None):
    program = program or game
    pid, fd = pty.fork()
    if pid == 0:
        if env:
            os.environ.update(env)
        os.execv(program, [program] + (["screen"] if program == anchor else []))
    import fcntl, struct, termios
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd

def read_for(fd, seconds):
    """Everything the game sends within `seconds`."""
    data, end = b"", time.monotonic() + seconds
    while (left := end - time.monotonic()) > 0:
        if select.select([fd], [], [], left)[0]:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            data += chunk
    return data

def first_picture(fd, began):
    """Seconds until the first burst of output that draws a whole picture has ended."""
    received, last = 0, None
    while True:
        ready = select.select([fd], [], [], 0.05)[0]
        if ready:
            received += len(os.read(fd, 65536))
            last = time.monotonic()
        elif last is not None and received > 2000:
            return last - began

def stop(pid, fd):
    os.kill(pid, 15)
    os.waitpid(pid, 0)
    os.close(fd)

def startup(label, program=None, env=None):
    times = []
    for _ in range(runs):
        began = time.monotonic()
        pid, fd = start(program, env)
        times.append(first_picture(fd, began))
        stop(pid, fd)
    median = statistics.median(times)
    print(f"start to first picture, {label}: median {1000 * median:.0f} ms "
          f"(fastest {1000 * min(times):.0f}, slowest {1000 * max(times):.0f}, {runs} runs)")
    return median

reference = startup("anchor (full-screen colour ncurses program)", anchor)
default = startup("the game, default sound setting")
startup("the game, SDL_AUDIODRIVER=dummy", env={"SDL_AUDIODRIVER": "dummy"})
ratio = default / reference
print(f"ratio (default sound setting to anchor): {ratio:.1f}  (goal: at most 1.5, {'met' if ratio <= 1.5 else 'NOT met'})")

def peak_memory(label, env=None):
    pid, fd = start(env=env)
    def keys(text, wait=0.4):
        os.write(fd, text.encode())
        read_for(fd, wait)
    read_for(fd, 0.5)
    keys(" ")            # opening picture
    keys(" ", 1.0)       # credits hurried
    keys(" ")            # devotional picture
    keys("3"); keys("v"); keys(" ", 0.5)            # the mail-in form, viewed
    keys("1"); keys("1\r"); keys("ann\r"); keys("y", 1.0); keys("\r", 0.8)  # a one-player game
    for _ in range(6):
        keys("\r", 0.6); keys(" ", 0.3)             # rolls and a die set aside
    keys("i"); keys("\x1b[6~"); keys("c")           # the rules viewer
    keys("q"); keys("q", 0.5)                       # back to the menu
    with open(f"/proc/{pid}/status") as status:
        fields = dict(line.split(":", 1) for line in status)
    print(f"peak memory (VmHWM), {label}: {fields['VmHWM'].strip()}; resident now {fields['VmRSS'].strip()}")
    keys("2", 0.5)
    os.waitpid(pid, 0)

peak_memory("default sound setting")
peak_memory("SDL_AUDIODRIVER=dummy", {"SDL_AUDIODRIVER": "dummy"})
PY
