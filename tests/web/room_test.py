"""Pages in a room of kazoot-server: the game runs on the server, each page takes its own seat.

A desktop page opens a room with "Play with friends" and plays the menus; a
phone page takes the second seat from the list beneath the screen and plays
its turns with the touch keys. Both pages show the same screens; a key from a
seat not to move is refused and changes nothing; a page closed in the middle
of its turn comes back to its seat with the screen at once; a watcher sees
the screen and its keys do nothing; a wrong room code and a stale seat token
are told in the frame; the frame says when the computer stands in; a server
killed and started again has every page back by itself; a page at the wrong
process of a site is sent on to the room's.
"""

import os
import shutil
import signal
import unittest

import browser
import rooms
from browser import Keys

DIALOG_STAND_IN = "window.kazootDialogs = 0; window.print = () => { window.kazootDialogs += 1; };"


def start_two_player_game(owner):
    """The owner's page from the opening picture to Ann's first turn, Ann and Bob playing."""
    owner.wait_for("Press any key to begin")
    owner.reach_menu()
    owner.keys("1")
    owner.wait_for("Number of players ==>")
    owner.type("2")
    owner.keys(Keys.ENTER)
    for name in ("Ann", "Bob"):
        owner.wait_for(f"Player  {1 if name == 'Ann' else 2}  ==>")
        owner.type(name)
        owner.keys(Keys.ENTER)
    owner.wait_for("Are the names correct (Y/N)")
    owner.type("y")
    owner.wait_for("Choose the score")
    owner.until(lambda: "►" in owner.rows()[10], "the target score's pointers")
    owner.keys(Keys.ENTER)
    owner.wait_for("Ann it's your roll")


def picture(page):
    """The 720 x 400 picture as drawn, with its blink phase: equal pictures in one phase look the same."""
    return page.run("return [kazootTest.grid().blinkOn, kazootTest.picture().toDataURL()]")


def tones(page):
    """The tones the page has sounded, as (hz, seconds)."""
    return [(tone["hz"], tone["seconds"]) for tone in page.run("return kazootTest.tones()")]


def table(page):
    return rooms.room(page)["table"]


def take_seat(phone, link, seat):
    """The phone opens the room's link and taps the free seat `seat` in the list."""
    phone.driver.get(link)
    rooms.joined(phone)
    phone.until(lambda: len(table(phone)["seats"]) > seat, "the seats in the list")
    phone.tap(f"#room-seats li:nth-child({seat + 1}) button")
    rooms.until_room(phone, lambda r: r["table"]["you"] == seat, f"seat {seat} taken")


class RoomTest(unittest.TestCase):
    """A server of the class's own, a desktop page that opens rooms and a phone that joins them."""

    server_options = ()

    @classmethod
    def setUpClass(cls):
        cls.server = rooms.RoomServer(*cls.server_options)
        cls.owner = browser.Page(1280, 800, url=cls.server.url)
        cls.phone = browser.Page(390, 844, url=cls.server.url)
        cls.phone.emulate(390, 844, 3)

    @classmethod
    def tearDownClass(cls):
        for page in (cls.owner, cls.phone):
            page.close()
        cls.server.stop()


class TwoSeats(RoomTest):
    def test_two_pages_play_their_own_seats_on_one_screen_and_a_closed_page_comes_back(self):
        owner, phone = self.owner, self.phone
        code = rooms.open_room(owner)
        link = self.server.url + "?room=" + code
        # The room just opened shows its links and the QR code of the one to play.
        self.assertTrue(owner.run("return !document.getElementById('invite-panel').hidden"))
        self.assertEqual(owner.run("return document.getElementById('room-link').href"), link)
        owner.until(lambda: owner.run("const qr = document.getElementById('room-qr');"
                                      "return qr.complete && qr.naturalWidth > 0"), "the QR code's picture")
        # The browser's own saved game is not offered in a room.
        self.assertIsNone(owner.run("return document.getElementById('resume')"))

        start_two_player_game(owner)
        self.assertIn((800, 0.25), tones(owner), "the names' question rings the console bell (800 Hz, 0.25 s)")
        take_seat(phone, link, 1)
        self.assertEqual([seat["name"] for seat in table(owner)["seats"]], ["Ann", "Bob"])
        rooms.until_room(owner, lambda r: r["table"]["seats"][1]["connected"], "Bob's device in the owner's list")
        before = rooms.same_screen([owner, phone], "Ann's turn on both pages")
        self.assertIn("Ann", owner.find_text("#room-seats .to-move"))

        # Bob's Return in Ann's turn is refused and changes nothing.
        phone.tap_key("return")
        rooms.until_room(phone, lambda r: "Ann" in r["noticeText"], "the refusal in the phone's frame")
        self.assertEqual(rooms.same_screen([owner, phone]), before)

        # Ann passes; Bob rolls from the phone, and both pages show the roll.
        owner.keys(Keys.DOWN, Keys.ENTER)
        phone.wait_for("Bob it's your roll")
        rooms.until_room(owner, lambda r: r["table"]["turn"] == 1, "Bob's turn in the owner's frame")
        bobs_turn = rooms.same_screen([owner, phone])
        owner.keys(Keys.ENTER)  # not Ann's turn now
        rooms.until_room(owner, lambda r: "Bob" in r["noticeText"], "the refusal in the owner's frame")
        heard = len(tones(phone))
        phone.tap_key("return")
        phone.wait_change(bobs_turn)
        rooms.same_screen([owner, phone], "Bob's roll on both pages")

        def same_tones():  # the roll's tones on the phone, and the same last on the owner's page
            sounded = tones(phone)[heard:]
            return sounded and tones(owner)[-len(sounded):] == sounded

        owner.until(same_tones, "the roll's tones on both pages")

        # Closed in the middle of the turn, the phone's page comes back to Bob's seat with the screen at once.
        phone.driver.get("about:blank")
        rooms.until_room(owner, lambda r: not r["table"]["seats"][1]["connected"], "Bob shown away")
        phone.driver.get(link)
        state = rooms.joined(phone)
        self.assertEqual(state["table"]["you"], 1)
        rooms.same_screen([owner, phone], "the room's screen on the page come back")
        # A dropped connection comes back by itself, to the same seat.
        phone.run("kazootTest.dropRoomConnection()")
        rooms.until_room(phone, lambda r: r["phase"] != "joined", "the drop seen")
        state = rooms.joined(phone)
        self.assertEqual(state["table"]["you"], 1)
        self.assertTrue(state["summary"].startswith("You play Bob."), state["summary"])

        self.assertIsNone(owner.run("return localStorage.getItem('kazoot.savedGame')"),
                          "a room's page keeps no saved game of the browser's")

    def test_the_pages_come_back_by_themselves_when_the_server_is_killed_and_started_again(self):
        owner, phone = self.owner, self.phone
        code = rooms.open_room(owner)
        start_two_player_game(owner)
        take_seat(phone, self.server.url + "?room=" + code, 1)
        owner.keys(Keys.DOWN, Keys.ENTER)  # Ann passes: Bob's turn
        phone.wait_for("Bob it's your roll")
        before = rooms.same_screen([owner, phone], "Bob's turn on both pages")
        joins = [rooms.room(page)["welcomes"] for page in (owner, phone)]

        self.server.kill_and_restart()
        for page, count in zip((owner, phone), joins):
            rooms.until_room(page, lambda r: r["welcomes"] > count and r["phase"] == "joined", "the room again")
        self.assertTrue(rooms.joined(owner)["table"]["owner"])
        self.assertEqual(rooms.joined(phone)["table"]["you"], 1)
        self.assertEqual(rooms.same_screen([owner, phone], "the room at its last move"), before)
        phone.tap_key("return")  # and Bob plays on
        phone.wait_change(before)

    def test_a_page_seen_again_on_a_dead_connection_gives_it_up_and_joins_again(self):
        owner, phone = self.owner, self.phone
        code = rooms.open_room(owner)
        owner.wait_for("Press any key to begin")
        phone.driver.get(self.server.url + "?room=" + code)
        joins = rooms.joined(phone)["welcomes"]
        # A server that answers nothing stands for a connection that died while the phone slept.
        os.kill(self.server.process.pid, signal.SIGSTOP)
        try:
            phone.run("document.dispatchEvent(new Event('visibilitychange'))")  # the phone's screen on again
            rooms.until_room(phone, lambda r: r["phase"] != "joined", "the dead connection given up")
        finally:
            os.kill(self.server.process.pid, signal.SIGCONT)
        rooms.until_room(phone, lambda r: r["phase"] == "joined" and r["welcomes"] > joins, "the room joined again")
        rooms.same_screen([owner, phone], "the room's screen on the phone again")

    def test_a_watcher_sees_the_screens_its_keys_do_nothing_and_it_is_told_when_the_game_ends(self):
        owner, watcher = self.owner, self.phone
        # The page's own game first: the room's opening must look just as its picture does.
        owner.driver.get(self.server.url)
        owner.wait_for("Press any key to begin")
        owner.wait_still()
        local = picture(owner)
        rooms.open_room(owner)
        owner.wait_for("Press any key to begin")
        owner.until(lambda: picture(owner) == local, "the room's opening drawn as the page's own")
        watch_link = owner.run("return document.getElementById('watch-link').href")
        watcher.driver.get(watch_link)
        state = rooms.joined(watcher)
        self.assertEqual(state["welcome"]["role"], "watcher")
        opening = rooms.same_screen([owner, watcher], "the opening on both pages")
        rooms.until_room(owner, lambda r: r["table"]["watchers"] == 1, "the watcher counted")
        self.assertFalse(watcher.run("return document.getElementById('keys-big').offsetParent !== null"),
                         "a watcher has no touch keys")
        self.assertIsNone(watcher.run("return document.getElementById('room-link')"),
                          "a watcher is given no link to play")

        # Any key would leave the opening picture; the watcher's do nothing.
        watcher.keys(Keys.SPACE, Keys.ENTER, "1")
        watcher.tap("#screen")
        watcher.wait_still()
        self.assertEqual(rooms.room(watcher)["sentKeys"], [])
        self.assertEqual(rooms.same_screen([owner, watcher]), opening)
        self.assertEqual(rooms.room(watcher)["phase"], "joined", "the watcher is still in the room")

        # The mail-in form prints on the page that printed it alone.
        for page in (owner, watcher):
            page.run(DIALOG_STAND_IN)
        owner.reach_menu()
        owner.keys("3")
        owner.wait_for("Press P to Print  V to View")
        owner.keys("p")
        owner.wait_for("Press key when printer ready.")
        owner.keys(Keys.ESCAPE)
        owner.wait_for("Press 1, 2 or 3")
        owner.until(lambda: owner.run("return kazootDialogs") == 1, "the print dialog")
        self.assertIn("SUGGESTIONS:", owner.state()["printed"].split("\n"))
        self.assertEqual(watcher.run("return kazootDialogs"), 0)

        # The menu's 2 ends the room's program: every page says so and stays out.
        owner.keys("2")
        for page in (owner, watcher):
            rooms.until_room(page, lambda r: r["phase"] == "closed", "the end of the room's game")
            page.until(lambda: page.find_text("#status") == "The game has ended.", "the end said")
        watcher.wait_still(1000)
        self.assertEqual(rooms.room(watcher)["phase"], "closed", "no coming back to a room that has ended")
        self.assertEqual(watcher.find_text("#again"), "Play on this page")

    def test_a_wrong_code_and_a_stale_token_are_told_in_the_frame(self):
        phone = self.phone
        url = self.server.url
        for address, told in [
            ("?room=" + "a" * 26, "There is no room with this link"),
            ("?watch=" + "a" * 26, "There is no room with this link"),
            ("?room=not-a-code", "is not one"),
        ]:
            with self.subTest(address=address):
                phone.driver.get(url + address)
                state = rooms.until_room(phone, lambda r: r["phase"] == "closed", "the room refused")
                self.assertEqual(state["summary"], "This page has left the room.")
                phone.until(lambda: told in phone.find_text("#status"), "the reason on the status line")

        # A token this browser kept that the room does not know: said, and the page joins without a seat.
        code = rooms.open_room(self.owner)
        phone.driver.get(url)
        phone.run("localStorage.setItem('kazoot.rooms', JSON.stringify({[arguments[0]]: {token: arguments[1], "
                  "at: Date.now()}}))", code, "b" * 26)
        phone.driver.get(url + "?room=" + code)
        state = rooms.until_room(phone, lambda r: r["phase"] == "joined" and r["table"], "joined without the seat")
        self.assertIn("not valid any more", state["noticeText"])
        self.assertEqual(state["table"]["you"], -1)
        self.assertFalse(state["table"]["owner"])


class StandIn(RoomTest):
    server_options = ("--stand-in", "1")

    def test_the_frame_says_when_the_computer_plays_for_a_seat_that_has_gone(self):
        owner, phone = self.owner, self.phone
        code = rooms.open_room(owner)
        start_two_player_game(owner)
        take_seat(phone, self.server.url + "?room=" + code, 1)
        owner.keys(Keys.DOWN, Keys.ENTER)  # Ann passes: Bob's turn
        rooms.until_room(owner, lambda r: r["table"]["turn"] == 1, "Bob's turn")
        phone.driver.get("about:blank")
        state = rooms.until_room(owner, lambda r: r["table"]["seats"][1]["standIn"], "the stand-in for Bob")
        self.assertIn("The computer plays for Bob until Bob comes back.", state["noticeText"])
        self.assertIn("the computer plays for now", owner.find_text("#room-seats li:nth-child(2)"))


class StaticHost(browser.PageTest):
    def test_a_page_from_a_static_host_offers_no_rooms(self):
        page = self.page  # served by a plain file server, which answers 404 to the look for kazoot-server
        page.until(lambda: page.run("return performance.getEntriesByName(new URL('api/server', location).href)"
                                    ".some((entry) => entry.responseEnd > 0)"), "the look for kazoot-server")
        page.run("return new Promise((done) => setTimeout(done, 0))")  # its answer handled
        self.assertIsNone(page.run("return document.getElementById('friends')"))
        self.assertIsNone(page.run("return document.getElementById('room')"))


class TwoProcesses(unittest.TestCase):
    """Two processes of one site share their rooms through Redis; a page that asks the wrong one is sent on."""

    def test_a_page_at_the_other_process_is_sent_on_to_the_room_and_plays_there(self):
        if not shutil.which("redis-server"):
            self.skipTest("no redis-server (scripts/setup installs it)")
        redis = rooms.RedisServer()
        port = rooms.free_port()
        first = second = owner = phone = None
        try:
            first = rooms.RoomServer("--redis", redis.url, "--allow-origin", f"http://127.0.0.1:{port}")
            second = rooms.RoomServer("--redis", redis.url, port=port)
            owner = browser.Page(1280, 800, url=first.url)
            phone = browser.Page(390, 844, url=second.url)
            phone.emulate(390, 844, 3)
            code = rooms.open_room(owner)
            owner.wait_for("Press any key to begin")
            phone.driver.get(second.url + "?room=" + code)
            state = rooms.joined(phone)
            self.assertEqual(state["welcomes"], 1)
            self.assertEqual(state["welcome"]["role"], "player")
            rooms.until_room(owner, lambda r: r["table"]["devices"] == 2, "the phone in the owner's room")
            rooms.same_screen([owner, phone], "the room's opening on both pages")
        finally:
            for page in (owner, phone):
                if page:
                    page.close()
            for server in (first, second):
                if server:
                    server.stop()
            redis.stop()


if __name__ == "__main__":
    browser.main()
