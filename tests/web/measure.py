"""Figures of the page: its size, its load time to the first picture (also on
an emulated mid-range phone: CPU throttled 4 x), and the CPU its tab uses
while the game waits at the menu, with the touch keys shown and without
them, against an empty tab.

    python3 tests/web/measure.py SITE_FOLDER [IDLE_SECONDS]

Load time is performance.now() at the first picture the program draws (from
the start of navigation), over five fresh loads from a local server. CPU is
the renderer processes' user and system time from /proc, and the main
thread's busy time from the DevTools Performance metrics, over IDLE_SECONDS
(default 10) at the blinking opening picture and at the settled menu; the
same for about:blank is the baseline.
"""

import os
import statistics
import sys
import time

import browser


def descendants(pid):
    """The process ids below `pid`, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def renderer_ticks(driver_pid):
    """User + system clock ticks of every renderer process of this Chromium."""
    total = 0
    for pid in descendants(driver_pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                if b"--type=renderer" not in cmdline.read():
                    continue
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except (OSError, IndexError, ValueError):
            continue
    return total


def main_thread_seconds(page):
    metrics = page.driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "TaskDuration")


def idle_cpu(page, seconds):
    """(percent of a core from /proc, percent of the main thread busy) over `seconds`."""
    hz = os.sysconf("SC_CLK_TCK")
    driver_pid = page.driver.service.process.pid
    page.driver.execute_cdp_cmd("Performance.enable", {})
    ticks, busy, start = renderer_ticks(driver_pid), main_thread_seconds(page), time.monotonic()
    time.sleep(seconds)
    ticks, busy = renderer_ticks(driver_pid) - ticks, main_thread_seconds(page) - busy
    elapsed = time.monotonic() - start
    return 100 * ticks / hz / elapsed, 100 * busy / elapsed


def main():
    site = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    browser.SITE = site
    names = sorted(os.path.relpath(os.path.join(root, name), site)
                   for root, _, files in os.walk(site) for name in files)
    size = sum(os.path.getsize(os.path.join(site, name)) for name in names)
    print(f"page folder: {size} bytes ({size / 1024:.0f} KiB) in {len(names)} files")
    for name in names:
        print(f"  {name}: {os.path.getsize(os.path.join(site, name))} bytes")

    page = browser.Page()
    try:
        loads = []
        for _ in range(5):
            page.open()
            loads.append(page.state()["firstPictureMs"])
        print(f"first picture after {statistics.median(loads):.0f} ms (median of 5 loads: "
              + ", ".join(f"{ms:.0f}" for ms in loads) + ")")

        cpu, busy = idle_cpu(page, seconds)
        print(f"idle at the blinking opening picture for {seconds:.0f} s: renderer {cpu:.2f} % of a core, "
              f"main thread busy {busy:.2f} %")

        page.reach_menu()
        page.wait_still(3000)  # past the audio clock's rest
        cpu, busy = idle_cpu(page, seconds)
        print(f"idle at the menu for {seconds:.0f} s: renderer {cpu:.2f} % of a core, main thread busy {busy:.2f} %")

        for touch in (False, True):
            page.run("if (kazootTest.state().touchKeys !== arguments[0]) document.getElementById('touch-toggle').click()",
                     touch)
            page.wait_still(3000)
            cpu, busy = idle_cpu(page, seconds)
            print(f"idle at the menu, touch keys {'shown' if touch else 'hidden'}, for {seconds:.0f} s: "
                  f"renderer {cpu:.2f} % of a core, main thread busy {busy:.2f} %")

        page.emulate(390, 844, 3)
        page.driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 4})
        loads = []
        for _ in range(5):
            page.open()
            loads.append(page.state()["firstPictureMs"])
        page.driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 1})
        print(f"phone (390 x 844 at 3, CPU 4 x slower): first picture after {statistics.median(loads):.0f} ms "
              "(median of 5 loads: " + ", ".join(f"{ms:.0f}" for ms in loads) + ")")

        page.driver.get("about:blank")
        time.sleep(3)  # the game's renderer gone, the blank one started
        cpu, busy = idle_cpu(page, seconds)
        print(f"about:blank for {seconds:.0f} s:        renderer {cpu:.2f} % of a core, main thread busy {busy:.2f} %")
    finally:
        page.close()


if __name__ == "__main__":
    main()
