"""Two pages and a terminal at one table of kazoot-server.

A desktop page opens a room and plays the menus; a phone page takes Bob's
seat from the list beneath its screen; `kazoot --join LINK --seat Cy` in tmux
at 80 x 25 takes Cy's. Each device plays its own turns with its own keys, and
every device shows the same screens, to the winner screen. The server killed
with SIGKILL in the middle of a game and started again brings the room back
at its last move, and every device comes back by itself. A terminal that goes
away in its turn has the computer play for it, and `kazoot --join` with the
same link later takes the seat back with the token it kept.

Run as  python3 tests/e2e/room_join_test.py SITE_FOLDER  with KAZOOT_GAME and
KAZOOT_SERVER naming the programs (CTest sets them).
"""

import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
import browser  # noqa: E402
import rooms  # noqa: E402
from browser import Keys  # noqa: E402

GAME = os.environ.get("KAZOOT_GAME", "")
SERVER = os.environ.get("KAZOOT_SERVER", "")
DEADLINE = browser.DEADLINE_SECONDS


def until(condition, what, seconds=DEADLINE):
    """Polls `condition` until it holds; its value."""
    end = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.025)


class Server:
    """kazoot-server with a state folder of its own, on a port that stays the same when it is
    started again; stopped (or killed) by its PID."""

    def __init__(self, *options):
        self.state = tempfile.mkdtemp(prefix="kazoot-join-server-")
        self.options = options
        self.port = 0
        self.process = None
        self.start()

    def start(self):
        self.lines = []
        self.process = subprocess.Popen(
            [SERVER, "--listen", f"127.0.0.1:{self.port}", "--state", self.state, "--site", browser.SITE,
             *self.options], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        threading.Thread(target=self._read, args=(self.process, self.lines), daemon=True).start()

        def listening():
            for line in list(self.lines):
                if "listening on http://127.0.0.1:" in line:
                    return line.split("listening on ")[1].strip()
            if self.process.poll() is not None:
                raise AssertionError("kazoot-server ended:\n" + "".join(self.lines))
            return None

        self.url = until(listening, "kazoot-server to listen")
        self.port = int(self.url.rstrip("/").rsplit(":", 1)[1])

    @staticmethod
    def _read(process, lines):
        for line in process.stdout:
            lines.append(line)

    def kill(self):
        """SIGKILL: nothing of the server's own way out runs."""
        self.process.send_signal(signal.SIGKILL)
        self.process.wait()
        self.process.stdout.close()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if not self.process.stdout.closed:
            self.process.stdout.close()
        shutil.rmtree(self.state, ignore_errors=True)


class Terminal:
    """`kazoot --join` in tmux at 80 x 25 on a private socket, with a state folder of its own
    (kept across starts, as a player's account keeps it)."""

    starts = 0

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="kazoot-join-")
        self.socket = None

    def tmux(self, *arguments, check=True):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *arguments], check=check,
                              capture_output=True, text=True).stdout

    def start(self, *options):
        self.close_session()
        Terminal.starts += 1
        self.socket = f"kazoot-join-{os.getpid()}-{Terminal.starts}"
        for name in ("pid", "status", "stderr"):
            if os.path.exists(os.path.join(self.folder, name)):
                os.remove(os.path.join(self.folder, name))
        command = " ".join(shlex.quote(word) for word in (GAME, *options))
        script = os.path.join(self.folder, "run.sh")
        with open(script, "w") as out:
            out.write(f"cd {shlex.quote(self.folder)}\n"
                      f"export LANG=C.UTF-8 XDG_STATE_HOME={shlex.quote(self.folder)}/state\n"
                      f"bash -c 'echo $$ >pid; exec \"$0\" \"$@\"' {command} 2>stderr\n"
                      "echo $? >status.new; mv status.new status\n"
                      "read -r _\n")
        self.tmux("new-session", "-d", "-s", "join", "-x", "80", "-y", "25", f"bash {script}")
        until(lambda: os.path.exists(os.path.join(self.folder, "pid")), "kazoot --join to start")

    def close_session(self):
        if self.socket:
            self.tmux("kill-server", check=False)

    def close(self):
        self.close_session()
        shutil.rmtree(self.folder, ignore_errors=True)

    def rows(self):
        lines = self.tmux("capture-pane", "-p", "-N", "-t", "join").split("\n")[:25]
        return [line.ljust(80) for line in lines]

    def screen(self):
        return "\n".join(self.rows())

    def shows(self, text):
        return text in self.screen()

    def keys(self, *names):
        self.tmux("send-keys", "-t", "join", *names)

    def read(self, name):
        path = os.path.join(self.folder, name)
        if not os.path.exists(path):
            return None
        with open(path) as file:
            return file.read()

    def status(self):
        status = self.read("status")
        return status.strip() if status is not None else None

    def stderr(self):
        return self.read("stderr") or ""

    def restored(self):
        """Whether the terminal is back as it was: the normal screen, the cursor shown."""
        return self.tmux("display-message", "-p", "-t", "join", "#{alternate_on} #{cursor_flag}").strip() == "0 1"

    def cpu_percent(self, seconds):
        """Percent of one core the program used over `seconds`, from /proc."""
        pid = int(self.read("pid"))

        def ticks():
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            return int(fields[11]) + int(fields[12])  # utime and stime

        before = ticks()
        time.sleep(seconds)  # measuring over a time: there is nothing to wait for
        return 100.0 * (ticks() - before) / os.sysconf("SC_CLK_TCK") / seconds

    def kill(self):
        """The terminal gone: the program hung up on."""
        self.close_session()
        pid = int(self.read("pid"))
        until(lambda: not os.path.exists(f"/proc/{pid}"), "kazoot --join to go")


# The keys each kind of device sends, by the tmux key name.
PAGE_KEYS = {"Enter": Keys.ENTER, "Space": Keys.SPACE, "Left": Keys.LEFT, "Right": Keys.RIGHT, "Down": Keys.DOWN}


def press(device, *names):
    if isinstance(device, Terminal):
        device.keys(*names)
    else:
        device.keys(*(PAGE_KEYS.get(name, name) for name in names))


def page_rows(page):
    return [row.ljust(80) for row in page.rows()]


def rows_of(device):
    return device.rows() if isinstance(device, Terminal) else page_rows(device)


def same_screen(devices, what, seconds=DEADLINE):
    """Waits until every device shows the same screen, and it has stayed so for a moment; its rows."""
    state = {"rows": None, "since": 0.0}

    def alike():
        screens = [rows_of(device) for device in devices]
        if any(screen != screens[0] for screen in screens[1:]):
            state["rows"] = None
            return None
        if screens[0] != state["rows"]:
            state["rows"], state["since"] = screens[0], time.monotonic()
            return None
        return screens[0] if time.monotonic() - state["since"] >= 0.25 else None

    try:
        return until(alike, what, seconds)
    except AssertionError:
        report = "\n\n".join(f"{type(device).__name__}:\n" + "\n".join(rows_of(device)) for device in devices)
        raise AssertionError(f"timed out waiting for {what}; the screens:\n{report}") from None


def banner_in(rows):
    """Whether the KAZOOT banner's blocks stand in the window's rows."""
    return any("█" in row for row in rows[13:18])


def table(page):
    return rooms.room(page)["table"]


def until_table(page, condition, what, seconds=DEADLINE):
    """Polls the page's last room message until `condition(table)` holds; that table."""
    return until(lambda: (lambda t: t if t and condition(t) else None)(table(page)), what, seconds)


def take_seat(phone, link, seat):
    """The phone opens the room's link and taps the free seat `seat` in the list."""
    phone.driver.get(link)
    rooms.joined(phone)
    phone.until(lambda: len(table(phone)["seats"]) > seat, "the seats in the list")
    phone.tap(f"#room-seats li:nth-child({seat + 1}) button")
    rooms.until_room(phone, lambda r: r["table"]["you"] == seat, f"seat {seat} taken")


def play_turn(device, devices, name):
    """The seat to move plays one turn from its own device: roll, keep every 1 and 5, pass.
    Every device shows each step."""
    before = same_screen(devices, f"{name}'s turn on every device")
    press(device, "Enter")
    until(lambda: rows_of(device) != before, f"{name}'s roll")
    rolled = same_screen(devices, f"{name}'s roll on every device")
    if banner_in(rolled):
        until(lambda: not banner_in(rows_of(device)), "the KAZOOT window to close")
        return
    dice = rolled[9]
    for die in range(1, 6):
        if dice[32 + 3 * die] in "15":
            press(device, "Left", "Left", "Left", "Left", *(["Right"] * (die - 1)), "Space")
    kept = same_screen(devices, f"{name}'s dice set aside on every device")
    press(device, "Down", "Enter")
    until(lambda: rows_of(device) != kept, f"{name}'s pass")


class JoinTest(unittest.TestCase):
    server_options = ()

    def setUp(self):
        self.server = Server(*self.server_options)
        self.owner = browser.Page(1280, 800, url=self.server.url)
        self.phone = browser.Page(390, 844, url=self.server.url)
        self.phone.emulate(390, 844, 3)
        self.terminal = Terminal()

    def tearDown(self):
        for device in (self.owner, self.phone, self.terminal):
            device.close()
        self.server.stop()

    def open_table(self):
        """A room of Ann (the owner's page), Bob (the phone) and Cy (the terminal), Ann to move."""
        code = rooms.open_room(self.owner)
        self.link = self.server.url + "?room=" + code
        self.terminal.start("--join", self.link, "--seat", "cy")
        rooms.start_game(self.owner, ["Ann", "Bob", "Cy"])
        take_seat(self.phone, self.link, 1)
        rooms.until_room(self.owner, lambda r: [s["connected"] for s in r["table"]["seats"]] == [False, True, True],
                         "Bob's and Cy's devices connected")
        self.assertEqual(table(self.owner)["seats"][2]["name"], "Cy")
        self.devices = [self.owner, self.phone, self.terminal]
        return code


class WholeGame(JoinTest):
    def test_two_pages_and_a_terminal_play_a_whole_game_each_on_its_own_seat(self):
        self.open_table()
        owner, terminal = self.owner, self.terminal
        names = ["Ann", "Bob", "Cy"]
        turns = 0
        while not owner.shows("We have a Winner!"):
            turn = table(owner)["turn"]
            self.assertGreaterEqual(turn, 0, "a turn on the play field")
            turns += 1
            self.assertLess(turns, 150, "no winner after 150 turns")
            play_turn(self.devices[turn], self.devices, names[turn])
            until(lambda: owner.shows("We have a Winner!") or (table(owner)["turn"] != turn and
                                                               "it's your roll" in owner.screen()),
                  "the next turn or the winner")
        same_screen(self.devices, "the winner announced on every device")
        # The announcement is still the play field's: the last player's key leads to the winner screen.
        turn = table(owner)["turn"]
        press(self.devices[turn] if turn >= 0 else owner, "Space")
        owner.wait_for("Press key for Menu", 30)
        same_screen(self.devices, "the winner screen on every device")
        print(f"won after {turns} turns")

        # The terminal's keys are refused on the owner's screen; the owner quits the room's game.
        before = same_screen(self.devices, "the winner screen")
        terminal.keys("x")
        time.sleep(0.3)  # a refused key changes nothing: there is nothing to wait for
        self.assertEqual(same_screen(self.devices, "the winner screen unchanged"), before)
        owner.keys(Keys.SPACE)
        owner.wait_change(before)
        same_screen(self.devices, "the menu on every device")
        owner.keys("2")
        until(lambda: terminal.status() is not None, "kazoot --join to end with the room's game", 20)
        self.assertEqual(terminal.status(), "0", terminal.stderr())
        self.assertTrue(terminal.restored(), "the terminal given back")


class ServerKilled(JoinTest):
    def test_a_server_killed_mid_game_brings_the_room_back_and_every_device_comes_back_by_itself(self):
        self.open_table()
        owner, phone, terminal = self.owner, self.phone, self.terminal
        # Ann passes; Bob rolls: a move the server has saved.
        press(owner, "Down", "Enter")
        phone.wait_for("Bob it's your roll")
        before = same_screen(self.devices, "Bob's turn")
        press(phone, "Enter")
        phone.wait_change(before)
        # The roll is kept once it is over: after its tones (three of a kind
        # sound longer) and, for a KAZOOT, its window and the turn passing to
        # Cy, none of which a still screen tells apart.
        time.sleep(1.5)
        rolled = same_screen(self.devices, "Bob's roll on every device")

        self.assertLess(terminal.cpu_percent(1.0), 20.0, "kazoot --join busy while the room waits")  # a spin is 100
        self.server.kill()
        # The terminal keeps its last screen while it tries again, and tries without spinning.
        self.assertLess(terminal.cpu_percent(1.5), 20.0, "kazoot --join busy while it tries again")
        self.assertEqual(terminal.rows(), rolled)
        self.assertIsNone(terminal.status(), terminal.stderr())
        self.server.start()
        back = same_screen(self.devices, "every device back on the room's screen", 30)
        self.assertEqual(back, rolled, "the room came back at its last move")
        until_table(owner, lambda t: all(s["connected"] for s in t["seats"][1:]),
                    "Bob's and Cy's devices back in their seats", 30)
        # The phone's own connection is a new one: keys struck while it still
        # reconnects go nowhere (the last table it heard is from before the kill).
        rooms.until_room(phone, lambda r: r["phase"] == "joined" and r["welcomes"] >= 2, "the phone joined again")
        self.assertEqual(table(phone)["you"], 1)

        # The game goes on: Bob passes, and Cy plays from the terminal.
        press(phone, "Down", "Enter")
        terminal_turn = until(lambda: terminal.shows("Cy it's your roll") and terminal.rows(), "Cy's turn")
        press(terminal, "Enter")
        until(lambda: terminal.rows() != terminal_turn, "Cy's roll")
        same_screen(self.devices, "Cy's roll on every device")
        self.assertIsNone(terminal.status(), terminal.stderr())


class StandIn(JoinTest):
    server_options = ("--stand-in", "1", "--instant")

    def test_the_computer_plays_for_a_terminal_gone_in_its_turn_until_it_joins_again(self):
        self.open_table()
        owner, phone, terminal = self.owner, self.phone, self.terminal
        press(owner, "Down", "Enter")
        phone.wait_for("Bob it's your roll")
        press(phone, "Down", "Enter")
        terminal_turn = until(lambda: terminal.shows("Cy it's your roll") and terminal.rows(), "Cy's turn")
        self.assertEqual(table(owner)["turn"], 2)
        terminal.kill()
        # The computer plays Cy's turn through, and Ann's turn comes round again
        # with nobody at Cy's device. At the instant pace the whole turn can be
        # over before the page hears that the computer stands in, so either shows it.
        rooms.until_room(owner, lambda r: r["table"]["seats"][2]["standIn"] or r["table"]["turn"] == 0,
                         "the computer standing in for Cy")
        owner.wait_change(terminal_turn)
        until_table(owner, lambda t: t["turn"] == 0, "Ann's turn after the computer's", 30)
        self.assertFalse(table(owner)["seats"][2]["connected"], "Cy's turn was the computer's, not Cy's device's")

        # The same link in the same account takes Cy's seat back with the token kept for it.
        terminal.start("--join", self.link)
        rooms.until_room(owner, lambda r: r["table"]["seats"][2]["connected"] and not r["table"]["seats"][2]["standIn"],
                         "Cy's device back in Cy's seat")
        same_screen(self.devices, "the room's screen on every device")


if __name__ == "__main__":
    if not GAME or not SERVER:
        print("usage: KAZOOT_GAME=kazoot KAZOOT_SERVER=kazoot-server python3 room_join_test.py SITE", file=sys.stderr)
        sys.exit(2)
    browser.main()
