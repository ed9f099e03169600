"""The page through nginx with TLS, two kazoot-server processes behind it sharing one Redis.

The test runs the shipped packaging/nginx/kazoot-server.conf with its own
ports and a certificate it makes itself (self-signed, so Chromium is told to
take it). A desktop page opens a room with "Play with friends" over https, a
phone joins it by its link and plays; the process that runs the room is
killed with SIGKILL in the middle of a turn, and both pages come back by
themselves through the proxy to the other process, at the last move.
Everything runs on 127.0.0.1 and is stopped by its PID.
"""

import os
import pathlib
import re
import shutil
import socket
import subprocess
import tempfile
import time
import unittest

import browser
import rooms
from browser import Keys

HERE = pathlib.Path(__file__).resolve().parent
CONFIG = HERE.parent.parent / "packaging" / "nginx" / "kazoot-server.conf"
NGINX = shutil.which("nginx") or "/usr/sbin/nginx"
REDIS = shutil.which("redis-server") or "/usr/bin/redis-server"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def answers(port):
    try:
        with socket.create_connection(("127.0.0.1", port), 0.2):
            return True
    except OSError:
        return False


def until(condition, what, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


class Site:
    """redis-server, two kazoot-server processes and nginx in front, all in one folder of its own."""

    def __init__(self):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="kazoot-proxy-"))
        self.processes = []
        self.redis_port = free_port()
        self.start([REDIS, "--port", str(self.redis_port), "--bind", "127.0.0.1", "--dir", str(self.folder),
                    "--save", "", "--appendonly", "no", "--logfile", str(self.folder / "redis.log")])
        until(lambda: answers(self.redis_port), "redis-server")
        self.ports = [free_port(), free_port()]
        self.servers = [self.start_server(index) for index in (0, 1)]
        self.https_port = free_port()
        self.start_nginx()

    def start(self, command, log=None):
        process = subprocess.Popen(command, stdout=log or subprocess.DEVNULL, stderr=subprocess.STDOUT)
        self.processes.append(process)
        return process

    def start_server(self, index):
        log = open(self.folder / f"server{index + 1}.log", "w")
        process = self.start([rooms.SERVER, "--listen", f"127.0.0.1:{self.ports[index]}",
                              "--redis", f"redis://127.0.0.1:{self.redis_port}",
                              "--public-url", f"/p/{index + 1}/ws", "--site", browser.SITE], log)
        until(lambda: answers(self.ports[index]), f"kazoot-server {index + 1}")
        return process

    def start_nginx(self):
        key, certificate = self.folder / "kazoot.key", self.folder / "kazoot.pem"
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", str(key), "-out", str(certificate)],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The shipped file as it is, but for its ports, its address and the certificate's place.
        site = CONFIG.read_text()
        site = site.replace("127.0.0.1:8001", f"127.0.0.1:{self.ports[0]}")
        site = site.replace("127.0.0.1:8002", f"127.0.0.1:{self.ports[1]}")
        site = re.sub(r"listen 443 ssl;", f"listen 127.0.0.1:{self.https_port} ssl;", site)
        site = re.sub(r"\n\s*listen \[::\]:443 ssl;", "", site)
        site = site.replace("/etc/ssl/certs/kazoot.pem", str(certificate))
        site = site.replace("/etc/ssl/private/kazoot.key", str(key))
        (self.folder / "kazoot-server.conf").write_text(site)
        user = "user root;\n" if os.geteuid() == 0 else ""
        (self.folder / "nginx.conf").write_text(
            f"{user}worker_processes 1;\npid {self.folder}/nginx.pid;\nerror_log {self.folder}/nginx-error.log;\n"
            "events { worker_connections 256; }\n"
            "http {\n  include /etc/nginx/mime.types;\n"
            f"  access_log off;\n  client_body_temp_path {self.folder}/body;\n  proxy_temp_path {self.folder}/proxy;\n"
            f"  fastcgi_temp_path {self.folder}/fastcgi;\n  uwsgi_temp_path {self.folder}/uwsgi;\n"
            f"  scgi_temp_path {self.folder}/scgi;\n  include {self.folder}/kazoot-server.conf;\n}}\n")
        self.start([NGINX, "-p", str(self.folder), "-c", str(self.folder / "nginx.conf"), "-g", "daemon off;"],
                   open(self.folder / "nginx.log", "w"))
        until(lambda: answers(self.https_port), "nginx")
        self.url = f"https://127.0.0.1:{self.https_port}/"

    def runner(self, code):
        """Which of the two processes runs the room `code` now (0 or 1), as Redis says."""
        def ask(*arguments):
            return subprocess.run(["redis-cli", "-p", str(self.redis_port), *arguments],
                                  capture_output=True, text=True).stdout.strip()
        url = ask("GET", "kazoot:process:" + ask("HGET", f"kazoot:{{{code}}}:room", "runner"))
        return {"/p/1/ws": 0, "/p/2/ws": 1}.get(url)  # None while no live process runs it

    def logs(self):
        return "\n".join(f"--- {path.name}\n{path.read_text(errors='replace')[-2000:]}"
                         for path in sorted(self.folder.glob("*.log")))

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


def table(page):
    return rooms.room(page)["table"]


class BehindTheProxy(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not shutil.which("redis-cli") or not os.path.exists(NGINX) or not os.path.exists(REDIS):
            raise unittest.SkipTest("needs nginx and redis-server (scripts/setup installs them)")
        cls.site = Site()
        take = ("--ignore-certificate-errors",)  # the test's own certificate, which no authority signed
        cls.owner = browser.Page(1280, 800, url=cls.site.url, arguments=take)
        cls.phone = browser.Page(390, 844, url=cls.site.url, arguments=take)
        cls.phone.emulate(390, 844, 3)

    @classmethod
    def tearDownClass(cls):
        for page in (cls.owner, cls.phone):
            page.close()
        cls.site.stop()

    def test_a_room_over_https_survives_the_loss_of_the_process_that_runs_it(self):
        owner, phone = self.owner, self.phone
        try:
            code = rooms.open_room(owner)
            self.assertTrue(owner.driver.current_url.startswith("https://"), owner.driver.current_url)
            rooms.start_game(owner, ["Ann", "Bob"])

            # The phone takes Bob's seat by the link, through whichever process nginx hands it.
            phone.driver.get(f"{self.site.url}?room={code}")
            rooms.joined(phone)
            phone.until(lambda: len(table(phone)["seats"]) > 1, "the seats in the list")
            phone.tap("#room-seats li:nth-child(2) button")
            rooms.until_room(phone, lambda r: r["table"]["you"] == 1, "Bob's seat taken")
            rooms.same_screen([owner, phone], "one screen through the proxy")

            # Ann passes; Bob rolls; the roll is a move the room keeps.
            owner.keys(Keys.DOWN, Keys.ENTER)
            phone.wait_for("Bob it's your roll")
            before = rooms.same_screen([owner, phone], "Bob's turn")
            phone.keys(Keys.ENTER)
            phone.wait_change(before)
            # A roll is kept once it is over: after its tones (three of a kind
            # sounds longer) and any KAZOOT window, which a still screen does not show.
            time.sleep(1.5)
            rolled = rooms.same_screen([owner, phone], "Bob's roll on both pages")

            runner = self.site.runner(code)
            self.site.servers[runner].kill()
            killed = time.monotonic()
            # Both pages come back by themselves, through the proxy, to the
            # other process, which takes the room once the dead one's lease is out.
            until(lambda: self.site.runner(code) == 1 - runner, "the other process to run the room", 30)
            for page in (owner, phone):
                rooms.until_room(page, lambda r: r["phase"] == "joined" and r["haveScreen"], "the page joined again")
            back = rooms.same_screen([owner, phone], "both pages back on the room's screen")
            self.assertEqual(back, rolled, "the room goes on at its last move")
            print(f"from SIGKILL to both pages back: {time.monotonic() - killed:.1f} s")
            rooms.until_room(phone, lambda r: r["table"]["you"] == 1, "Bob back on his seat")
            phone.keys(Keys.DOWN, Keys.ENTER)
            owner.wait_for("Ann it's your roll")
        except AssertionError:
            print(self.site.logs())
            raise


if __name__ == "__main__":
    browser.main()
