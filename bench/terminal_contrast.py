#!/usr/bin/env python3
"""The contrast of the game's most important numbers as a terminal shows
them: the game played in tmux (80 x 25, TERM=tmux-256color) to the winner
screen, each screen read back with capture-pane -e, the colours of the
cells mapped to light as xterm's default palette shows them, and the WCAG
contrast ratio of foreground to background:
  - the turn line ("NAME it's your roll", row 23) and the running total
    (row 21 from column 40) on the play field,
  - the winner's banked total (row 9 from column 45) on the winner screen.
Usage: bench/terminal_contrast.py GAME [VAR=value ...]   (e.g. COLORTERM=truecolor)
"""
import os, re, subprocess, sys, tempfile, time

game = os.path.realpath(sys.argv[1])
env = " ".join(sys.argv[2:])
socket = f"kazoot-contrast-{os.getpid()}"

def tmux(*args):
    return subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", *args], capture_output=True, text=True).stdout

# xterm's default palette for colours 0-15 (its XTerm-col.ad resources),
# then the 6x6x6 cube and the grey ramp of colours 16-255.
XTERM16 = ["000000", "cd0000", "00cd00", "cdcd00", "0000ee", "cd00cd", "00cdcd", "e5e5e5",
           "7f7f7f", "ff0000", "00ff00", "ffff00", "5c5cff", "ff00ff", "00ffff", "ffffff"]
def palette(n):
    if n < 16:
        h = XTERM16[n]
        return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))
    if n < 232:
        n -= 16
        levels = [0, 95, 135, 175, 215, 255]
        return (levels[n // 36], levels[n // 6 % 6], levels[n % 6])
    g = 8 + 10 * (n - 232)
    return (g, g, g)
DEFAULT_FG, DEFAULT_BG = palette(0), (255, 255, 255)  # xterm's defaults: black on white
DEFAULT_FG = (0, 0, 0)

def cells(capture):
    """(text, fg, bg, reverse, bold) for every cell of a capture -e, the colour state running on."""
    fg = bg = None
    bold = reverse = False
    rows = []
    for line in capture.split("\n")[:25]:
        row, i = [], 0
        while i < len(line):
            m = re.match(r"\x1b\[([0-9;]*)m", line[i:])
            if m:
                params = [int(p) if p else 0 for p in m.group(1).split(";")] if m.group(1) else [0]
                j = 0
                while j < len(params):
                    p = params[j]
                    if p == 0: fg = bg = None; bold = reverse = False
                    elif p == 1: bold = True
                    elif p == 22: bold = False
                    elif p == 7: reverse = True
                    elif p == 27: reverse = False
                    elif 30 <= p <= 37: fg = palette(p - 30)
                    elif 90 <= p <= 97: fg = palette(p - 90 + 8)
                    elif 40 <= p <= 47: bg = palette(p - 40)
                    elif 100 <= p <= 107: bg = palette(p - 100 + 8)
                    elif p == 39: fg = None
                    elif p == 49: bg = None
                    elif p in (38, 48) and params[j + 1] == 5:
                        c = palette(params[j + 2]); j += 2
                        if p == 38: fg = c
                        else: bg = c
                    elif p in (38, 48) and params[j + 1] == 2:
                        c = tuple(params[j + 2:j + 5]); j += 4
                        if p == 38: fg = c
                        else: bg = c
                    j += 1
                i += m.end()
                continue
            f, b = fg or DEFAULT_FG, bg or DEFAULT_BG
            if bold and fg is not None and fg in [palette(k) for k in range(8)]:
                f = palette([palette(k) for k in range(8)].index(fg) + 8)  # xterm shows bold as bright
            if reverse: f, b = b, f
            row.append((line[i], f, b))
            i += 1
        rows.append(row)
    return rows

def luminance(rgb):
    def channel(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = map(channel, rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b

def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)

def measure(rows, row, column, length, what):
    picked = [rows[row - 1][c] for c in range(column - 1, column - 1 + length) if rows[row - 1][c][0].strip()]
    f, b = picked[0][1], picked[0][2]
    text = "".join(c[0] for c in rows[row - 1][column - 1:column - 1 + length]).strip()
    print(f"  {what}: '{text}' #{'%02x%02x%02x' % f} on #{'%02x%02x%02x' % b}: contrast {contrast(f, b):.2f}:1")

def screen():
    return tmux("capture-pane", "-p", "-t", "g")
def until(test, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        if test(screen()): return True
        time.sleep(0.03)
    raise SystemExit(f"timed out; screen:\n{screen()}")
def still():
    last, since = screen(), time.time()
    while time.time() - since < 0.4:
        time.sleep(0.03)
        now = screen()
        if now != last: last, since = now, time.time()
    return last
def keys(*k): tmux("send-keys", "-t", "g", *k)

tmux("new-session", "-d", "-s", "g", "-x", "80", "-y", "25", f"env LANG=C.UTF-8 SDL_AUDIODRIVER=dummy {env} {game}")
try:
    until(lambda s: s.strip()); still(); keys("Space")
    until(lambda s: "Press Return to see the credits." in s); keys("Space"); still(); keys("Space")
    until(lambda s: "Press 1" in s); keys("1")
    until(lambda s: "Number of players" in s); keys("-l", "1"); keys("Enter")
    until(lambda s: "Player  1" in s); keys("-l", "Solo"); keys("Enter")
    until(lambda s: "(Y/N)" in s); keys("-l", "y"); until(lambda s: "(Y/N)" not in s); still(); keys("Enter")
    until(lambda s: "it's your roll" in s)
    keys("Enter"); s = still()
    print(f"{os.path.basename(game)} {env}".strip())
    rows = cells(tmux("capture-pane", "-p", "-e", "-N", "-t", "g"))
    line = [i for i, r in enumerate(s.split("\n")) if "it's your roll" in r][0]
    measure(rows, line + 1, s.split("\n")[line].index("Solo") + 1, 19, "turn line")
    measure(rows, 21, 40, 7, "running total")
    banner = lambda t: any("█" in l for l in t.split("\n")[13:18])
    for turn in range(80):
        if "We have a Winner!" in screen(): break
        keys("Enter")
        s = still()
        if banner(s):
            until(lambda t: not banner(t)); still(); continue
        dice = s.split("\n")[9]
        for die in range(1, 6):
            if dice[32 + 3 * die:33 + 3 * die] in ("1", "5"):
                keys("Left", "Left", "Left", "Left", *(["Right"] * (die - 1)), "Space")
        still()
        keys("Down", "Enter")
        still()
    keys("x")
    until(lambda t: "Press key for Menu" in t, 30)
    time.sleep(0.1)
    rows = cells(tmux("capture-pane", "-p", "-e", "-N", "-t", "g"))
    measure(rows, 9, 45, 7, "winner's total")
finally:
    tmux("kill-server")
