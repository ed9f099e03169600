#!/usr/bin/env bash
# Time from start to the first picture on the terminal (median of RUNS,
# default 7), and the game's peak memory (VmHWM) after start-up, the credits,
# the menu, the mail-in form and a game of a few rolls:
#   bench/startup_memory.sh [BUILD_DIR] [RUNS]
source "$(dirname "$0")/build_helper.sh" "${1:-}"
runs=${2:-7}
bench_build_game
bench_header "start-up time and peak memory (the game on a pseudo-terminal, TERM=xterm-256color)"
SDL_AUDIODRIVER=dummy TERM=xterm-256color python3 - "$BENCH_BUILD/kazoot" "$runs" <<'PY'
import os, pty, select, statistics, sys, time

game, runs = sys.argv[1], int(sys.argv[2])

def start():
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(game, [game])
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

times = []
for _ in range(runs):
    began = time.monotonic()
    pid, fd = start()
    times.append(first_picture(fd, began))
    stop(pid, fd)
print(f"start to first picture: median {1000 * statistics.median(times):.0f} ms "
      f"(fastest {1000 * min(times):.0f}, slowest {1000 * max(times):.0f}, {runs} runs)")

pid, fd = start()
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
print(f"peak memory (VmHWM): {fields['VmHWM'].strip()}; resident now {fields['VmRSS'].strip()}")
keys("2", 0.5)
os.waitpid(pid, 0)
PY
