'use strict';

// Rooms of kazoot-server: several devices at one game that runs on the
// server (docs/protocol.md). On a page that came from kazoot-server the bar
// offers "Play with friends", which opens a room and takes the page into it.
// The room's link (?room=CODE) opens the page in the room to take a seat, the
// watch link (?watch=CODE) to watch. In a room the program's main never runs:
// the page draws the cells the server sends with the program's own drawing
// (kazoot_web_room_show), sends its keys through the program's key table
// (page.js hands them here), and sounds, rings and prints what the server
// says. The frame around the picture shows the seats, who is connected and
// whose turn it is, and lets a device take a free seat.
const kazootRoom = (() => {
  const kCellCount = 80 * 25;
  const kCodePattern = /^[a-z2-7]{26}$/;  // 128 random bits in lower-case base32
  const kTokensKey = 'kazoot.rooms';      // local storage: {code: {token, at}} of the rooms this browser sat in
  const kTokensKept = 20;                 // the tokens of this many rooms, the latest; older ones are dropped
  const kInviteKey = 'kazoot.invite';     // session storage: the room just opened, to show its links on arrival
  const kFirstRetryMs = 500;              // the wait before the first reconnection, doubled each time...
  const kLongestRetryMs = 15000;          // ...up to this
  const kOpenTimeoutMs = 10000;           // a connection not open by then is given up and tried again
  const kWakeCheckMs = 4000;              // a page seen again whose connection brings nothing this long reconnects
  const kKeysPerSecond = 50;              // keys sent at most this often, with a burst of kKeyBurst: under the
  const kKeyBurst = 100;                  // server's limit (60 a second, a burst of 120), so a held key never
                                          // costs the connection; more are dropped, as the PC's buffer drops them
  // Close codes of the server (docs/protocol.md) after which trying again cannot help.
  const kFinalCloses = {
    4000: 'The server did not understand this page (an older or newer version?). Reload the page to try again.',
    4001: 'The server refused a message of this page as too long.',
    4003: "The server does not take connections from this page's address.",
    4004: "There is no room with this link's code: it may be mistyped, or the room was closed after a long " +
          'time without players.',
    4006: 'The server ended the connection: a watcher sent a key.',
    4007: 'The room was closed.',
  };
  const kStaleToken = 4005;
  const kRefusalShownMs = 6000;           // a refused key's or claim's reason stays this long

  const params = new URLSearchParams(window.location.search);
  const playCode = params.get('room');
  const watchCode = params.get('watch');
  const mode = playCode !== null ? 'play' : watchCode !== null ? 'watch' : null;
  const code = mode === 'play' ? playCode : watchCode;

  const $ = (id) => document.getElementById(id);
  const cells = new Uint16Array(kCellCount);
  let haveScreen = false;   // a whole screen has come
  let ready = false;        // the program is loaded: its drawing and key table can be used
  let blinkTimer = null;
  let socket = null;
  let phase = 'idle';       // connecting, joined, retrying, closed (for good)
  let attempts = 0;         // reconnections since the last welcome
  let retryTimer = null;
  let retryAt = 0;
  let wakeTimer = null;
  let endedWith = null;     // {status, message} once this page has left the room for good
  let movedTo = null;       // the address the server sent this device on to (moved), for the next connection
  let moves = 0;            // moves since the last welcome: a loop of them waits like a failure
  let welcome = null;       // the last welcome: {room, watch, token, role, device}
  let table = null;         // the last room message: seats, turn, controller, you, ...
  let notice = '';          // the latest refusal or happening, in a person's words
  let noticeTimer = null;
  let keyBudget = kKeyBurst;
  let budgetAt = 0;
  const sentKeys = [];      // for the tests: the keys sent, as (extended << 8) | code
  let welcomes = 0;         // for the tests: the times this page has joined
  let wholeScreens = 0;     // for the tests: the whole screens received

  // ---- Tokens, kept in local storage per room ----

  function readTokens() {
    try {
      const kept = JSON.parse(window.localStorage.getItem(kTokensKey) || '{}');
      return kept && typeof kept === 'object' ? kept : {};
    } catch (error) {
      return {};  // no storage, or a damaged entry: no seat to take back
    }
  }

  function writeTokens(kept) {
    const latest = Object.entries(kept).sort((a, b) => (b[1].at || 0) - (a[1].at || 0)).slice(0, kTokensKept);
    try {
      window.localStorage.setItem(kTokensKey, JSON.stringify(Object.fromEntries(latest)));
    } catch (error) {
      // No storage (a private window): the seat holds until the page is closed.
    }
  }

  function tokenFor(room) {
    const entry = readTokens()[room];
    return entry && typeof entry.token === 'string' ? entry.token : null;
  }

  function keepToken(room, token) {
    if (!kCodePattern.test(room) || typeof token !== 'string') return;
    const kept = readTokens();
    kept[room] = {token, at: Date.now()};
    writeTokens(kept);
  }

  function forgetToken(room) {
    const kept = readTokens();
    delete kept[room];
    writeTokens(kept);
  }

  // ---- Addresses ----

  // The WebSocket beside the page: ws:// or wss:// as the page's own scheme.
  function socketAddress() {
    const url = new URL('ws', window.location.href);
    url.protocol = window.location.protocol === 'https:' ? 'wss:' : 'ws:';
    url.search = '';
    url.hash = '';
    return url.href;
  }

  // The page's own address with one parameter: ?room=CODE or ?watch=CODE.
  function linkTo(name, value) {
    const url = new URL(window.location.pathname, window.location.href);
    url.search = '?' + name + '=' + value;
    return url.href;
  }

  // ---- The screen ----

  // Apply one binary frame: 1 the whole screen, 2 runs of changed cells.
  // False for a frame that is not one of these.
  function applyScreen(buffer) {
    const bytes = new DataView(buffer);
    if (bytes.byteLength < 1) return false;
    const kind = bytes.getUint8(0);
    if (kind === 1) {
      if (bytes.byteLength !== 1 + 2 * kCellCount) return false;
      for (let i = 0; i < kCellCount; i++) cells[i] = bytes.getUint16(1 + 2 * i, true);
      haveScreen = true;
      wholeScreens += 1;
      return true;
    }
    if (kind !== 2) return false;
    let at = 1;
    while (at < bytes.byteLength) {
      if (at + 4 > bytes.byteLength) return false;
      const start = bytes.getUint16(at, true);
      const count = bytes.getUint16(at + 2, true);
      at += 4;
      if (start + count > kCellCount || at + 2 * count > bytes.byteLength) return false;
      for (let i = 0; i < count; i++) cells[start + i] = bytes.getUint16(at + 2 * i, true);
      at += 2 * count;
    }
    return true;
  }

  // Draw the room's screen through the program, and again when its blinking
  // text changes phase, on the page's clock as in a local game.
  function draw() {
    if (blinkTimer !== null) clearTimeout(blinkTimer);
    blinkTimer = null;
    if (!ready || !haveScreen) return;
    const untilBlink = Module._kazoot_web_room_show();
    if (Number.isFinite(untilBlink)) blinkTimer = setTimeout(draw, Math.max(1, untilBlink * 1000 + 1));
  }

  // ---- The connection ----

  function send(message) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
  }

  function firstMessage() {
    if (mode === 'watch') return {t: 'watch', watch: code};
    const token = tokenFor(code);
    return token ? {t: 'join', room: code, token} : {t: 'join', room: code};
  }

  // Where the server sends a device on to: an absolute ws:// or wss://
  // address, or a path on the page's own origin; null for anything else.
  function movedAddress(where) {
    let url;
    try {
      url = new URL(String(where), socketAddress());
    } catch (error) {
      return null;
    }
    return url.protocol === 'ws:' || url.protocol === 'wss:' ? url.href : null;
  }

  // Connect (again) and join the room.
  function connect() {
    if (retryTimer !== null) clearTimeout(retryTimer);
    retryTimer = null;
    phase = 'connecting';
    render();
    const address = movedTo || socketAddress();
    movedTo = null;
    let ws;
    try {
      ws = new WebSocket(address);
    } catch (error) {
      retryLater();
      return;
    }
    ws.binaryType = 'arraybuffer';
    socket = ws;
    const openTimer = setTimeout(() => ws.close(), kOpenTimeoutMs);
    ws.addEventListener('open', () => {
      clearTimeout(openTimer);
      send(firstMessage());
    });
    ws.addEventListener('message', (event) => {
      if (socket !== ws) return;
      heard();
      if (typeof event.data === 'string') onMessage(event.data);
      else if (applyScreen(event.data)) draw();
    });
    ws.addEventListener('close', (event) => {
      clearTimeout(openTimer);
      if (socket !== ws) return;
      socket = null;
      onClose(event.code, event.reason);
    });
  }

  function onMessage(text) {
    let message;
    try {
      message = JSON.parse(text);
    } catch (error) {
      return;  // not for this version of the page
    }
    if (!message || typeof message !== 'object') return;
    switch (message.t) {
      case 'welcome':
        welcome = message;
        welcomes += 1;
        phase = 'joined';
        attempts = 0;
        moves = 0;
        if (message.role !== 'watcher') keepToken(code, message.token);
        showInviteOnArrival();
        break;
      case 'room':
        table = message;
        break;
      case 'seated':
        if (typeof message.token === 'string' && welcome) {
          welcome.token = message.token;
          keepToken(code, message.token);
        }
        say('');
        break;
      case 'refused':
        say(String(message.why || 'That was not taken.'), kRefusalShownMs);
        break;
      case 'tone':
        if (Number.isFinite(message.hz) && Number.isFinite(message.s)) kazootPage.tone(message.hz, message.s);
        return;
      case 'silence':
        kazootPage.silence();
        return;
      case 'bell':
        if (ready) Module._kazoot_web_room_bell();
        return;
      case 'print':
        if (typeof message.text === 'string') {
          kazootPage.print(Uint8Array.from(message.text, (character) => character.charCodeAt(0) & 0xFF));
        }
        return;
      case 'moved':
        // The room is run by another process of the site: the same join there.
        movedTo = movedAddress(message.url);
        return;
      case 'ended':
        finish(Number(message.status) || 0, String(message.message || ''));
        return;
      default:
        return;  // a kind this page does not know yet
    }
    render();
  }

  // Say `text` in the frame; for `ms` milliseconds, or until the next notice.
  function say(text, ms) {
    if (noticeTimer !== null) clearTimeout(noticeTimer);
    noticeTimer = null;
    notice = text;
    if (ms) {
      noticeTimer = setTimeout(() => {
        noticeTimer = null;
        notice = '';
        render();
      }, ms);
    }
  }

  function onClose(closeCode, reason) {
    if (phase === 'closed') return;
    if (closeCode === kStaleToken) {
      // The seat this browser kept is no longer one of the room's: join
      // again without it, and say so.
      forgetToken(code);
      say("This browser's seat in the room was not valid any more; it has joined the room again without a " +
          'seat.');
      connect();
      return;
    }
    if (movedTo !== null && moves < 3) {
      moves += 1;
      connect();
      return;
    }
    if (closeCode in kFinalCloses) {
      const why = kFinalCloses[closeCode];
      finish(1, reason && closeCode !== 4004 && closeCode !== 4007 ? why + ' (' + reason + ')' : why);
      return;
    }
    retryLater();
  }

  // Try again after a wait that doubles with every failure, with some
  // spread so that the devices of a restarted server do not come at once.
  function retryLater() {
    phase = 'retrying';
    const wait = Math.min(kLongestRetryMs, kFirstRetryMs * 2 ** attempts) * (0.8 + 0.4 * Math.random());
    attempts += 1;
    retryAt = performance.now() + wait;
    retryTimer = setTimeout(connect, wait);
    countDown();
  }

  // The network or the page came back: try at once rather than at the end of
  // the wait; a connection that looks open is asked for the whole screen and
  // given up if nothing comes (a phone that slept may hold a dead one).
  function onBack() {
    if (phase === 'retrying') {
      attempts = 0;
      connect();
    } else if (phase === 'joined' && socket && document.visibilityState === 'visible') {
      send({t: 'full'});
      if (wakeTimer === null) {
        wakeTimer = setTimeout(() => {
          wakeTimer = null;
          const dead = socket;
          if (!dead) return;
          socket = null;  // its close, whenever the dead peer lets it end, is no longer this page's
          dead.close();
          connect();
        }, kWakeCheckMs);
      }
    }
  }

  function heard() {
    if (wakeTimer !== null) clearTimeout(wakeTimer);
    wakeTimer = null;
  }

  // The room is over for this page: say why, and offer a game on the page.
  function finish(status, message) {
    phase = 'closed';
    say('');  // the page's status line says why
    if (retryTimer !== null) clearTimeout(retryTimer);
    if (socket) {
      const ws = socket;
      socket = null;
      ws.close();
    }
    render();
    endedWith = {status, message};
    if (ready) tellEnded();
  }

  // The page's own end of a game: the status line and a way to play on it.
  // Told once the program is loaded, as its start clears the status line.
  function tellEnded() {
    kazootPage.ended(endedWith.status, endedWith.message);
    const again = $('again');
    if (again) again.textContent = 'Play on this page';
  }

  // ---- Keys ----

  // A PC key from page.js: to the server, unless this device only watches.
  function sendKey(pcKey) {
    if (mode === 'watch' || phase !== 'joined') return;
    const now = performance.now();
    keyBudget = Math.min(kKeyBurst, keyBudget + (now - budgetAt) * kKeysPerSecond / 1000);
    budgetAt = now;
    if (keyBudget < 1) return;
    keyBudget -= 1;
    send({t: 'key', x: (pcKey >> 8) & 1, c: pcKey & 0xFF});
    sentKeys.push(pcKey);
    if (sentKeys.length > 512) sentKeys.shift();
  }

  // ---- The frame: the room's panel and the invitation ----

  let panel = null;
  let summary = null;
  let seatList = null;
  let noticeLine = null;
  let ruleLine = null;
  let invitePanel = null;
  let inviteButton = null;

  function element(tag, properties, ...children) {
    const made = Object.assign(document.createElement(tag), properties || {});
    made.append(...children);
    return made;
  }

  // The page's buttons take no focus from a pointer, so the keys stay the
  // game's (as page.js does for its own).
  function keepFocusOnGame(button) {
    button.addEventListener('pointerdown', (event) => {
      if (event.pointerType !== '') event.preventDefault();
    });
    return button;
  }

  // A link with a button that copies it.
  function linkLine(label, id, href) {
    const link = element('a', {id, href, textContent: href});
    const copy = keepFocusOnGame(element('button', {type: 'button', textContent: 'Copy'}));
    copy.setAttribute('aria-label', 'Copy the ' + label.toLowerCase());
    copy.addEventListener('click', async () => {
      try {
        await navigator.clipboard.writeText(href);
        copy.textContent = 'Copied';
      } catch (error) {
        window.getSelection().selectAllChildren(link);  // copied by hand, then
      }
    });
    return element('p', {className: 'room-link'}, element('span', {textContent: label + ': '}), link, ' ', copy);
  }

  function buildFrame() {
    const controls = $('controls');
    inviteButton = keepFocusOnGame(element('button', {type: 'button', id: 'invite-button', textContent: 'Invite'}));
    inviteButton.setAttribute('aria-expanded', 'false');
    inviteButton.setAttribute('aria-controls', 'invite-panel');
    inviteButton.hidden = true;  // until the room's links are known
    inviteButton.addEventListener('click', () => showInvite(invitePanel.hidden));
    const leave = element('a', {id: 'leave-room', href: window.location.pathname, textContent: 'Leave the room'});
    controls.append(inviteButton, leave);

    invitePanel = element('section', {id: 'invite-panel', className: 'panel', hidden: true});
    invitePanel.setAttribute('aria-labelledby', 'invite-title');
    $('stage').before(invitePanel);

    summary = element('p', {id: 'room-summary'});
    summary.setAttribute('aria-live', 'polite');
    seatList = element('ul', {id: 'room-seats'});
    noticeLine = element('p', {id: 'room-notice'});
    noticeLine.setAttribute('role', 'status');
    ruleLine = element('p', {id: 'room-rule'});
    panel = element('section', {id: 'room'}, summary, seatList, noticeLine, ruleLine);
    panel.setAttribute('aria-label', 'The room: seats and turns');
    $('stage').after(panel);
    if (mode === 'watch') document.body.classList.add('watching');
  }

  function showInvite(shown) {
    invitePanel.hidden = !shown;
    inviteButton.setAttribute('aria-expanded', String(shown));
  }

  // The room's links and the QR code of the one to give: the play link,
  // or for a watcher the watch link.
  function fillInvite() {
    if (!welcome) return;
    const play = kCodePattern.test(welcome.room || '') ? linkTo('room', welcome.room) : null;
    const watch = kCodePattern.test(welcome.watch || '') ? linkTo('watch', welcome.watch) : null;
    const shown = play || watch;
    if (!shown || invitePanel.dataset.link === shown) return;
    invitePanel.dataset.link = shown;
    inviteButton.hidden = false;
    const qr = element('img', {id: 'room-qr', src: 'qr.svg?text=' + encodeURIComponent(shown), width: 148, height: 148,
                               alt: 'QR code of the ' + (play ? 'room\u2019s link' : 'watch link')});
    const lines = element('div', {className: 'room-links'});
    if (play) lines.append(linkLine('Link to play', 'room-link', play));
    if (watch) lines.append(linkLine('Link to watch', 'watch-link', watch));
    lines.append(element('p', {className: 'room-how', textContent: play
      ? 'Each device that opens the link takes a free seat from the list under the screen; the watch link ' +
        'shows the game without a seat. The QR code is the link to play, for a phone\u2019s camera.'
      : 'The watch link shows the game without a seat.'}));
    invitePanel.replaceChildren(element('h2', {id: 'invite-title', textContent: 'Invite players'}), qr, lines);
  }

  // Show the links at once in a room this page has just opened.
  function showInviteOnArrival() {
    let opened = null;
    try {
      opened = window.sessionStorage.getItem(kInviteKey);
      window.sessionStorage.removeItem(kInviteKey);
    } catch (error) {
      opened = null;
    }
    fillInvite();
    if (opened === code) showInvite(true);
  }

  const nameOf = (seat) => (table && table.seats[seat] ? table.seats[seat].name : 'seat ' + (seat + 1));

  // What a seat is doing, in a few words.
  function seatState(seat, index) {
    const words = [];
    if (index === table.you) words.push('you');
    if (seat.computer) words.push('computer');
    else if (seat.standIn) words.push('the computer plays for now');
    else if (!seat.taken) words.push('free');
    else if (index !== table.you) words.push(seat.connected ? 'connected' : 'away');
    if (index === table.turn) words.push('to move');
    return words.join(', ');
  }

  function seatItem(seat, index) {
    const item = element('li', {className: 'room-seat'},
                         element('span', {className: 'room-seat-name', textContent: seat.name}),
                         element('span', {className: 'room-seat-state', textContent: ' (' + seatState(seat, index) + ')'}));
    if (index === table.turn) item.classList.add('to-move');
    const mayClaim = mode === 'play' && !table.owner && table.you < 0 && !seat.taken && !seat.computer &&
                     phase === 'joined';
    if (mayClaim) {
      const take = keepFocusOnGame(element('button', {type: 'button', textContent: 'Take this seat'}));
      take.setAttribute('aria-label', 'Take ' + seat.name + '\u2019s seat');
      take.addEventListener('click', () => send({t: 'claim', seat: index}));
      item.append(' ', take);
    } else if (index === table.you && !table.owner && phase === 'joined') {
      const back = keepFocusOnGame(element('button', {type: 'button', textContent: 'Give the seat back'}));
      back.setAttribute('aria-label', 'Give ' + seat.name + '\u2019s seat back to the room\u2019s opener');
      back.addEventListener('click', () => send({t: 'release'}));
      item.append(' ', back);
    }
    return item;
  }

  // The room's summary: this device's place, whose turn it is, who is here.
  function summaryText() {
    if (phase === 'connecting' && !welcome) return mode === 'watch' ? 'Joining the room to watch\u2026' : 'Joining the room\u2026';
    if (phase === 'retrying' || (phase === 'connecting' && welcome)) {
      const seconds = Math.max(1, Math.ceil((retryAt - performance.now()) / 1000));
      return phase === 'retrying' ? 'The connection to the room was lost; trying again in ' + seconds + ' s.'
                                  : 'Connecting to the room again\u2026';
    }
    if (phase === 'closed') return 'This page has left the room.';
    if (!table) return '';
    const parts = [];
    if (mode === 'watch') parts.push('You are watching: keys do nothing here.');
    else if (table.owner) parts.push('You opened this room.');
    else if (table.you >= 0) parts.push('You play ' + nameOf(table.you) + '.');
    else if (table.seats.some((seat) => !seat.taken && !seat.computer)) parts.push('Take a free seat to play.');
    else parts.push('No seat is free: you are watching.');
    if (table.turn >= 0) {
      parts.push('It is ' + nameOf(table.turn) + '\u2019s turn.');
    } else if (table.controller >= 0) {
      parts.push(nameOf(table.controller) + ' has the keys while the room\u2019s opener is away.');
    } else {
      parts.push(table.owner ? 'You have the keys.' : 'The room\u2019s opener has the keys.');
    }
    const devices = table.devices === 1 ? '1 device' : table.devices + ' devices';
    parts.push(devices + ' connected' + (table.watchers > 0 ? ', ' + table.watchers + ' watching.' : '.'));
    return parts.join(' ');
  }

  // How seats come and go, while the room plays.
  function ruleText() {
    if (!table || phase !== 'joined') return '';
    if (!Array.isArray(table.seats) || table.seats.length === 0) {
      return table.owner ? 'Each name entered becomes a seat that a device with the link can take.' : '';
    }
    const rules = [];
    if (table.owner && table.seats.some((seat) => !seat.taken && !seat.computer)) {
      rules.push('The free seats are played from this device.');
    }
    if (table.standInSeconds > 0 && !standInText()) {
      rules.push('A player away for ' + table.standInSeconds + ' s at their turn is played by the computer ' +
                 'until they are back.');
    }
    return rules.join(' ');
  }

  // The stand-in's notice.
  function standInText() {
    if (!table) return '';
    const standing = table.seats.map((seat, index) => [seat, index]).filter(([seat]) => seat.standIn);
    if (standing.length > 0) {
      return standing.map(([seat]) => 'The computer plays for ' + seat.name + ' until ' + seat.name +
                                      ' comes back.').join(' ');
    }
    return '';
  }

  // A line's text, changed only when it differs, so that a screen reader
  // says the lines that follow the room (whose turn it is) only when they change.
  function setText(line, text) {
    if (line.textContent !== text) line.textContent = text;
  }

  function render() {
    if (!panel) return;
    setText(summary, summaryText());
    if (table && Array.isArray(table.seats) && table.seats.length > 0) {
      // A seat's button that has the keyboard's focus keeps it in the new list.
      const focused = document.activeElement && seatList.contains(document.activeElement)
        ? [...seatList.children].indexOf(document.activeElement.closest('li')) : -1;
      seatList.replaceChildren(...table.seats.map(seatItem));
      seatList.hidden = false;
      const again = focused >= 0 && seatList.children[focused] ? seatList.children[focused].querySelector('button') : null;
      if (again) again.focus();
    } else {
      seatList.replaceChildren();
      seatList.hidden = true;
    }
    setText(noticeLine, [standInText(), notice].filter((line) => line).join(' '));
    setText(ruleLine, ruleText());
    fillInvite();
  }

  // The summary's countdown while waiting to reconnect, once a second.
  let countTimer = null;
  function countDown() {
    if (countTimer !== null) clearTimeout(countTimer);
    countTimer = null;
    if (phase !== 'retrying') return;
    render();
    countTimer = setTimeout(countDown, 1000);
  }

  // ---- Opening a room from a page outside one ----

  let friendsButton = null;

  // Open a room on the server the page came from and go into it: the
  // opener's token is kept, then the room's link is loaded.
  function openRoom() {
    const status = $('status');
    friendsButton.disabled = true;
    status.textContent = 'Opening a room\u2026';
    let ws;
    const fail = (why) => {
      friendsButton.disabled = false;
      status.textContent = 'A room could not be opened: ' + why;
    };
    try {
      ws = new WebSocket(socketAddress());
    } catch (error) {
      fail(error.message);
      return;
    }
    let done = false;
    const timer = setTimeout(() => {
      done = true;
      ws.close();
      fail('the server did not answer.');
    }, kOpenTimeoutMs);
    ws.addEventListener('open', () => ws.send(JSON.stringify({t: 'open'})));
    ws.addEventListener('message', (event) => {
      if (done || typeof event.data !== 'string') return;
      let message = null;
      try {
        message = JSON.parse(event.data);
      } catch (error) {
        return;
      }
      if (!message || message.t !== 'welcome' || !kCodePattern.test(message.room || '')) return;
      done = true;
      clearTimeout(timer);
      keepToken(message.room, message.token);
      try {
        window.sessionStorage.setItem(kInviteKey, message.room);
      } catch (error) {
        // the links are behind the Invite button all the same
      }
      ws.close(1000);
      window.location.assign(linkTo('room', message.room));
    });
    ws.addEventListener('close', (event) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      fail(event.reason || 'the connection to the server was closed.');
    });
  }

  // The button shows only where the page came from kazoot-server.
  async function offerRooms() {
    if (!/^https?:$/.test(window.location.protocol) || navigator.onLine === false) return;
    let answer = null;
    try {
      const response = await fetch('api/server', {cache: 'no-store'});
      if (response.ok) answer = await response.json();
    } catch (error) {
      return;  // a static host, or offline: no rooms
    }
    if (!answer || answer.server !== 'kazoot-server') return;
    friendsButton = keepFocusOnGame(element('button', {type: 'button', id: 'friends', textContent: 'Play with friends'}));
    friendsButton.addEventListener('click', openRoom);
    $('controls').prepend(friendsButton);
  }

  // ---- Start ----

  if (mode !== null) {
    Module.noInitialRun = true;  // the game is the server's
    const started = Module.onRuntimeInitialized;
    Module.onRuntimeInitialized = () => {
      started();
      ready = true;
      if (endedWith) tellEnded();
      draw();
    };
    kazootPage.enterRoom({key: sendKey, again: () => window.location.assign(window.location.pathname),
                          watching: mode === 'watch'});
    buildFrame();
    if (!kCodePattern.test(code || '')) {
      finish(1, 'This link\u2019s room code is not one: a room code is 26 letters and digits. Ask for the ' +
                'link again.');
    } else {
      connect();
      window.addEventListener('online', onBack);
      document.addEventListener('visibilitychange', onBack);
      window.addEventListener('pageshow', onBack);
      document.addEventListener('resume', onBack);  // a frozen background tab running again
      // A page left (closed, or kept in the browser's back-forward cache) lets
      // its seat go at once, so the room sees it away; shown again, it comes back.
      window.addEventListener('pagehide', () => {
        if (socket) socket.close(1000, 'The page was left.');
      });
    }
  } else {
    offerRooms();
  }

  // What the browser tests read (tests/web).
  kazootPage.test.room = () => ({
    mode, phase, attempts, welcomes, wholeScreens, welcome: welcome && {room: welcome.room, watch: welcome.watch, role: welcome.role},
    table, notice, summary: summary ? summary.textContent : '', noticeText: noticeLine ? noticeLine.textContent : '',
    sentKeys: sentKeys.slice(), haveScreen, hasToken: code ? tokenFor(code) !== null : false,
  });
  // Drop the connection as a network would, for the reconnection tests.
  kazootPage.test.dropRoomConnection = () => {
    if (socket) socket.close();
  };

  return {
    // The room's cells for the program's drawing (kazoot_web_room_show).
    cells() { return cells; },
  };
})();
