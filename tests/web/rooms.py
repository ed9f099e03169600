"""A kazoot-server of a test's own, and the pages of its rooms in headless Chromium.

The server listens on a free port of 127.0.0.1 with a state folder of its
own and serves the built page folder; it is stopped by its PID. Its program
is $KAZOOT_SERVER (CTest sets it). A page in a room is read through
kazootTest.room() beside the screen's kazootTest.grid().
"""

import os
import re
import shutil
import socket
import subprocess
import tempfile
import threading
import time

import browser

SERVER = os.environ.get("KAZOOT_SERVER", "")


class RoomServer:
    """kazoot-server on a free port, with its own state folder; `url` is its address."""

    def __init__(self, *options, port=0):
        if not SERVER:
            raise AssertionError("no kazoot-server to run: set KAZOOT_SERVER to its program")
        self.state = tempfile.mkdtemp(prefix="kazoot-rooms-")
        self.options = options
        self.url = None
        self._start(f"127.0.0.1:{port}")

    def _start(self, listen):
        self.lines = []
        self.process = subprocess.Popen(
            [SERVER, "--listen", listen, "--state", self.state, "--site", browser.SITE, *self.options],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        threading.Thread(target=self._read, daemon=True).start()
        end = time.monotonic() + browser.DEADLINE_SECONDS
        url = None
        while url is None:
            for line in list(self.lines):
                found = re.search(r"listening on (http://\S+/)", line)
                if found:
                    url = found.group(1)
            if url is None:
                if self.process.poll() is not None or time.monotonic() > end:
                    self.stop()
                    raise AssertionError("kazoot-server did not start:\n" + "".join(self.lines))
                time.sleep(0.02)
        self.url = url

    def _read(self):
        process, lines = self.process, self.lines
        with process.stdout:
            for line in process.stdout:
                lines.append(line)

    def kill_and_restart(self):
        """SIGKILL, as a crash or a power cut would; then the server again on the same port and state."""
        self.process.kill()
        self.process.wait()
        self._start(self.url[len("http://"):].rstrip("/"))

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.state, ignore_errors=True)


def free_port():
    """A port of 127.0.0.1 free a moment ago, for a server that must know another's address before it starts."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class RedisServer:
    """redis-server on a free port of 127.0.0.1, in a folder of its own, keeping nothing on disk."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="kazoot-redis-")
        self.port = free_port()
        self.process = subprocess.Popen(
            ["redis-server", "--port", str(self.port), "--bind", "127.0.0.1", "--dir", self.folder, "--save", "",
             "--appendonly", "no", "--daemonize", "no", "--loglevel", "warning"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + browser.DEADLINE_SECONDS
        while True:
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    break
            except OSError:
                if self.process.poll() is not None or time.monotonic() > end:
                    self.stop()
                    raise AssertionError("redis-server did not start")
                time.sleep(0.02)
        self.url = f"redis://127.0.0.1:{self.port}"

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)
        shutil.rmtree(self.folder, ignore_errors=True)


def room(page):
    """What the page's room client knows: mode, phase, welcome, table (the last room message), notices."""
    return page.run("return kazootTest.room()")


def until_room(page, condition, what):
    """Polls the page's room client until `condition(room)` holds; that state of the room."""
    found = []

    def holds():
        state = room(page)
        if condition(state):
            found.append(state)
            return True
        return False

    page.until(holds, what)
    return found[0]


def joined(page):
    """Waits until the page has joined its room and shows a screen; its room state."""
    return until_room(page, lambda r: r["phase"] == "joined" and r["haveScreen"] and r["table"], "the room joined")


def same_screen(pages, what="the same screen on every page"):
    """Waits until every page shows the same cells, settled; those rows."""
    first = pages[0]

    def alike():
        rows = first.wait_still()
        cells = first.grid()["cells"]
        return rows if all(page.grid()["cells"] == cells for page in pages[1:]) else None

    return first.until(alike, what)


def open_room(page):
    """From the page outside a room, "Play with friends" opens one and takes the page in; the room's code."""
    page.driver.get(page.url)
    page.until(lambda: page.run("return document.getElementById('friends') !== null"), "the Play with friends button")
    page.run("document.getElementById('friends').click()")
    page.until(lambda: "?room=" in page.driver.current_url, "the room's link")
    joined(page)
    return page.driver.current_url.split("?room=")[1]


def start_game(owner, names):
    """The owner's page from the opening picture to the first player's turn of a game of `names`, target 1000."""
    from browser import Keys
    owner.wait_for("Press any key to begin")
    owner.reach_menu()
    owner.keys("1")
    owner.wait_for("Number of players ==>")
    owner.type(str(len(names)))
    owner.keys(Keys.ENTER)
    for number, name in enumerate(names, 1):
        owner.wait_for(f"Player  {number}  ==>")
        owner.type(name)
        owner.keys(Keys.ENTER)
    owner.wait_for("Are the names correct (Y/N)")
    owner.type("y")
    owner.until(lambda: "►" in owner.rows()[10], "the target score's pointers")
    owner.keys(Keys.ENTER)  # 1000, the first target
    owner.wait_for(f"{names[0]} it's your roll")
