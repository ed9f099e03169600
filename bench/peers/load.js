'use strict';
// The load generator of the room benchmark: ROOMS rooms of four devices, in
// each one move (a key) every PACE ms at a person's pace by the device whose
// turn it is; it times each move from the key at one device to the changed
// screen (or state) at each of the others, and counts the bytes each device
// receives. The same driver speaks to kazoot-server, boardgame.io, Colyseus
// and a bare echo server, so every server is measured the same way.
//
//   node load.js --kind kazoot|bgio|colyseus|echo --url URL --rooms N
//                [--pace-ms 1000] [--seconds 20] [--workers 4] [--pid SERVER_PID[,PID...]]
//                [--moves arrows|plays] [--deflate on|off]
//
// kazoot's moves are the option arrow up and down (a changed screen, nothing
// kept), or with --moves plays a roll and a pass by turns, each a move the
// room keeps in its store. --deflate off offers kazoot no compression (a
// lighter driver, for finding what the servers hold).
// URL may list several servers (comma-separated): room i goes to the i-th,
// round the list. --pace-ms 0 plays kazoot's rooms as fast as the server
// answers: each room's next key as soon as its last one's screen came back,
// which finds how many moves a second the servers hold.
//
// Prints one line of JSON: moves, latency percentiles (ms), the server's CPU
// over the measured window (when --pid is given), bytes a move a device.
// The rooms are spread over WORKERS processes so the driver is never the limit.

const cluster = require('cluster');
const fs = require('fs');

function options() {
  const o = {kind: 'kazoot', url: 'http://127.0.0.1:8000', rooms: 100, paceMs: 1000, seconds: 20, workers: 4,
             pid: '', rampPerSecond: 400, readySeconds: 120, moves: 'arrows', deflate: 'on'};
  const a = process.argv.slice(2);
  for (let i = 0; i < a.length; i += 2) {
    const name = a[i].replace(/^--/, '').replace(/-(.)/g, (m, c) => c.toUpperCase());
    if (!(name in o)) throw new Error(`unknown option ${a[i]}`);
    o[name] = typeof o[name] === 'number' ? Number(a[i + 1]) : String(a[i + 1]);
  }
  return o;
}

const kDevices = 4;
const now = () => Number(process.hrtime.bigint()) / 1e6;  // ms

// ---- kazoot-server (docs/protocol.md) ----

const kCells = 2000;
// The screen's text as ASCII (code page 437's printable half), for finding
// where the game is; other codes become spaces.
function textOf(cells) {
  let s = '';
  for (let i = 0; i < kCells; i++) {
    const c = cells[i] & 0xff;
    s += c >= 32 && c < 127 ? String.fromCharCode(c) : (c === 0x10 ? '>' : ' ');
  }
  return s;
}

// Apply one binary screen frame to `cells`.
function applyScreen(cells, data) {
  const b = Buffer.isBuffer(data) ? data : Buffer.from(data);
  if (b[0] === 1) {
    for (let i = 0; i < kCells; i++) cells[i] = b.readUInt16LE(1 + 2 * i);
  } else if (b[0] === 2) {
    let p = 1;
    while (p + 4 <= b.length) {
      const start = b.readUInt16LE(p), count = b.readUInt16LE(p + 2);
      p += 4;
      for (let i = 0; i < count; i++, p += 2) cells[start + i] = b.readUInt16LE(p);
    }
  }
}

const kUp = {x: 1, c: 72}, kDown = {x: 1, c: 80};
const typed = (ch) => ({x: 0, c: ch.charCodeAt(0)});
const kReturn = {x: 0, c: 13}, kSpace = {x: 0, c: 32};

// From the opening picture to the play field of a four-player game: the text
// each step waits for and the keys it then strikes.
const kOpening = [
  ['Press any key', [kSpace]],
  ['Press 1, 2 or 3', [typed('1')]],
  ['Number of players', [typed('4'), kReturn]],
  ['Player  1  ==>', [typed('A'), kReturn]],
  ['Player  2  ==>', [typed('B'), kReturn]],
  ['Player  3  ==>', [typed('C'), kReturn]],
  ['Player  4  ==>', [typed('D'), kReturn]],
  ['Are the names correct', [typed('y')]],
  ['Choose the score', [kReturn]],
];

function kazootRoom(o, report, index) {
  const WebSocket = require('ws');
  const urls = o.url.split(',');
  const base = urls[index % urls.length];
  const wsUrl = base.replace(/^http/, 'ws') + '/ws';
  const devices = [];
  let code = null, step = 0, ready = false, lastKeyAt = 0, inFlight = null, flip = false, closing = false;
  const room = {ready: () => ready, devices};

  function connect(index, first) {
    const ws = new WebSocket(wsUrl, {perMessageDeflate: o.deflate !== 'off', origin: base});
    const device = {ws, cells: new Uint16Array(kCells), bytes: 0, seenFor: null};
    devices[index] = device;
    ws.on('open', () => ws.send(JSON.stringify(first())));
    ws.on('message', (data, binary) => {
      if (!binary) {
        const m = JSON.parse(data.toString());
        if (m.t === 'welcome' && index === 0) {
          code = m.room;
          for (let d = 1; d < kDevices; d++) connect(d, () => ({t: 'join', room: code}));
        }
        return;
      }
      applyScreen(device.cells, data);
      if (inFlight && index !== 0 && device.seenFor !== inFlight) {
        device.seenFor = inFlight;
        report.latency(now() - inFlight.at);
      }
      if (inFlight && index === 0 && device.seenFor !== inFlight) {
        device.seenFor = inFlight;
        if (room.answered) room.answered();
      }
      if (index === 0 && !ready) advance();
    });
    ws.on('error', (e) => report.error(String(e.message || e)));
    ws.on('close', (code, reason) => { if (!closing) report.error(`closed ${code} ${reason}`); });
  }

  // Strike the opening's keys as each screen shows what it waits for.
  function advance() {
    const text = textOf(devices[0].cells);
    if (step === kOpening.length && text.includes("it's your roll")) ready = true;
    if (ready || now() - lastKeyAt < 150) return;
    const strike = (keys) => {
      lastKeyAt = now();
      for (const k of keys) devices[0].ws.send(JSON.stringify({t: 'key', ...k}));
    };
    if (text.includes('Press Return to see the credits')) {
      strike([kSpace]);  // the credits, hurried through
    } else if (step < kOpening.length && text.includes(kOpening[step][0])) {
      strike(kOpening[step][1]);
      step += 1;
    } else if (step === 1 && text.includes('Press any key')) {
      strike([kSpace]);  // the devotional picture after the credits
    }
  }
  // A timer looks again, for screens that wait for time to pass (the credits).
  const poke = setInterval(() => { if (!ready && devices[0] && devices[0].cells[0] !== undefined) advance(); }, 200);

  room.move = () => {
    inFlight = {at: now()};
    flip = !flip;
    const send = (k) => devices[0].ws.send(JSON.stringify({t: 'key', ...k}));
    if (o.moves === 'plays') {
      if (flip) send(kReturn); else { send(kDown); send(kReturn); }  // roll; pass
    } else {
      send(flip ? kDown : kUp);
    }
  };
  room.describe = () => `step ${step}:\n` + textOf(devices[0].cells).replace(/(.{80})/g, '$1\n');
  room.bytes = () => devices.slice(1).reduce((s, d) => s + (d.ws._socket ? d.ws._socket.bytesRead : 0), 0);
  room.close = () => { closing = true; clearInterval(poke); devices.forEach((d) => d.ws.terminate()); };
  connect(0, () => ({t: 'open'}));
  return room;
}

// ---- boardgame.io ----

function bgioRoom(o, report, index) {
  const {Client} = require('boardgame.io/client');
  const {SocketIO} = require('boardgame.io/multiplayer');
  const {DiceGame} = require('./boardgameio_game');
  const rules = require('./dice_rules');
  const matchID = `m${process.pid}-${index}`;
  const clients = [];
  let synced = 0, step = 0, inFlight = null;
  for (let seat = 0; seat < kDevices; seat++) {
    const client = Client({game: DiceGame, matchID, playerID: String(seat), numPlayers: kDevices, debug: false,
                           multiplayer: SocketIO({server: o.url})});
    let lastId = -1, seen = null;
    client.subscribe((state) => {
      if (!state) return;
      if (lastId < 0) synced += 1;
      if (state._stateID > lastId) {
        lastId = state._stateID;
        if (inFlight && seat !== inFlight.seat && seen !== inFlight) {
          seen = inFlight;
          report.latency(now() - inFlight.at);
        }
      }
    });
    client.start();
    clients.push(client);
  }
  return {
    ready: () => synced >= kDevices,
    move: () => {
      const seat = Number(clients[0].getState().ctx.currentPlayer);
      inFlight = {at: now(), seat};
      const move = rules.moveAt(step++);
      if (move === 'hold') clients[seat].moves.hold(0); else clients[seat].moves[move]();
    },
    bytes: () => clients.slice(1).reduce((s, c) => {
      const socket = c.transport && c.transport.socket && c.transport.socket.io && c.transport.socket.io.engine;
      return s + (socket && socket.transport && socket.transport.ws && socket.transport.ws._socket
        ? socket.transport.ws._socket.bytesRead : 0);
    }, 0),
    close: () => clients.forEach((c) => c.stop()),
  };
}

// ---- Colyseus ----

function colyseusRoom(o, report) {
  const {Client} = require('colyseus.js');
  const rules = require('./dice_rules');
  const wsUrl = o.url.replace(/^http/, 'ws');
  const rooms = [];
  let joined = 0, step = 0, inFlight = null;
  const watch = (room, seat) => {
    let seen = null;
    room.onStateChange(() => {
      if (inFlight && seat !== inFlight.seat && seen !== inFlight) {
        seen = inFlight;
        report.latency(now() - inFlight.at);
      }
    });
  };
  new Client(wsUrl).create('dice').then(async (first) => {
    rooms[0] = first;
    watch(first, 0);
    joined = 1;
    for (let seat = 1; seat < kDevices; seat++) {
      const room = await new Client(wsUrl).joinById(first.roomId);
      rooms[seat] = room;
      watch(room, seat);
      joined += 1;
    }
  }).catch((e) => report.error(String(e.message || e)));
  return {
    ready: () => joined >= kDevices,
    move: () => {
      const seat = rooms[0].state.current;
      inFlight = {at: now(), seat};
      const move = rules.moveAt(step++);
      rooms[seat].send(move, move === 'hold' ? 0 : undefined);
    },
    bytes: () => rooms.slice(1).reduce((s, r) => s + (r.connection.transport.ws && r.connection.transport.ws._socket
      ? r.connection.transport.ws._socket.bytesRead : 0), 0),
    close: () => rooms.forEach((r) => r.leave(false).catch(() => {})),
  };
}

// ---- A bare echo server: one message out, the same back ----

function echoRoom(o, report) {
  const WebSocket = require('ws');
  const ws = new WebSocket(o.url.replace(/^http/, 'ws') + '/', {perMessageDeflate: false});
  let open = false, sentAt = 0;
  ws.on('open', () => { open = true; });
  ws.on('message', () => { if (sentAt) report.latency(now() - sentAt); sentAt = 0; });
  ws.on('error', (e) => report.error(String(e.message || e)));
  return {
    ready: () => open,
    move: () => { sentAt = now(); ws.send('{"t":"key","x":1,"c":80}'); },
    bytes: () => (ws._socket ? ws._socket.bytesRead : 0),
    close: () => ws.terminate(),
  };
}

const kKinds = {kazoot: kazootRoom, bgio: bgioRoom, colyseus: colyseusRoom, echo: echoRoom};

// ---- One worker: its share of the rooms ----

function runWorker(o, first, count) {
  const latencies = [];
  const errors = [];
  let measuring = false, moves = 0, bytesAtStart = 0;
  const report = {
    latency: (ms) => { if (measuring) latencies.push(ms); },
    error: (e) => { if (errors.length < 5) errors.push(e); },
  };
  const rooms = [];
  let made = 0;
  const ramp = setInterval(() => {
    const batch = Math.max(1, Math.round(o.rampPerSecond / o.workers / 10));
    for (let i = 0; i < batch && made < count; i++, made++) rooms.push(kKinds[o.kind](o, report, first + made));
    if (made >= count) clearInterval(ramp);
  }, 100);
  const started = now();
  const waitReady = setInterval(() => {
    const ready = rooms.filter((r) => r.ready()).length;
    if (made >= count && ready >= count) {
      clearInterval(waitReady);
      process.send({t: 'ready'});
    } else if (now() - started > o.readySeconds * 1000) {
      clearInterval(waitReady);
      const stuck = rooms.find((r) => !r.ready() && r.describe);
      if (stuck && process.env.KAZOOT_LOAD_DEBUG) console.error(stuck.describe());
      process.send({t: 'ready', short: count - ready, errors});
    }
  }, 100);
  const timers = [];
  process.on('message', (m) => {
    if (m.t === 'measure') {
      measuring = true;
      bytesAtStart = rooms.reduce((s, r) => s + r.bytes(), 0);
      rooms.forEach((room) => {
        if (!room.ready()) return;
        if (o.paceMs === 0) {
          // As fast as the server answers: the next key once the last one's screen is back.
          room.answered = () => { if (measuring) { moves += 1; setImmediate(room.move); } };
          room.move();
          return;
        }
        // Each room keeps its own pace, its phase spread over the interval.
        timers.push(setTimeout(() => {
          room.move(); moves += 1;
          timers.push(setInterval(() => { room.move(); if (measuring) moves += 1; }, o.paceMs));
        }, Math.random() * o.paceMs));
      });
    } else if (m.t === 'stop') {
      measuring = false;
      timers.forEach((t) => clearInterval(t));
      const bytes = rooms.reduce((s, r) => s + r.bytes(), 0) - bytesAtStart;
      process.send({t: 'result', latencies, moves, bytes, errors});
      setTimeout(() => { rooms.forEach((r) => r.close()); process.exit(0); }, 200);
    }
  });
}

// ---- The primary: starts the workers, times the window, merges ----

function cpuSecondsOf(pids) {
  return String(pids || '').split(',').filter(Boolean).reduce((sum, pid) => sum + cpuSecondsOfOne(pid), 0);
}

function cpuSecondsOfOne(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;  // utime + stime, in clock ticks of 1/100 s
}

function rssKbOf(pids) {
  return String(pids || '').split(',').filter(Boolean).reduce((sum, pid) => {
    const match = /VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
    return sum + (match ? Number(match[1]) : 0);
  }, 0);
}

function percentile(sorted, p) {
  if (!sorted.length) return null;
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

function runPrimary(o) {
  const workers = [];
  let ready = 0, short = 0;
  const results = [];
  const errors = [];
  const per = Math.ceil(o.rooms / o.workers);
  for (let w = 0; w < o.workers; w++) {
    const count = Math.max(0, Math.min(per, o.rooms - w * per));
    if (!count) continue;
    const worker = cluster.fork({KAZOOT_LOAD_FIRST: String(w * per), KAZOOT_LOAD_COUNT: String(count)});
    workers.push(worker);
    worker.on('message', (m) => {
      if (m.t === 'ready') {
        ready += 1;
        short += m.short || 0;
        (m.errors || []).forEach((e) => errors.push(e));
        if (ready === workers.length) measure();
      } else if (m.t === 'result') {
        results.push(m);
        (m.errors || []).forEach((e) => errors.push(e));
        if (results.length === workers.length) finish();
      }
    });
  }
  let cpuAtStart = 0, startedAt = 0;
  function measure() {
    cpuAtStart = cpuSecondsOf(o.pid);
    startedAt = now();
    workers.forEach((w) => w.send({t: 'measure'}));
    setTimeout(() => workers.forEach((w) => w.send({t: 'stop'})), o.seconds * 1000);
  }
  function finish() {
    const wallSeconds = (now() - startedAt) / 1000;
    const cpu = cpuSecondsOf(o.pid) - cpuAtStart;
    const latencies = results.flatMap((r) => r.latencies).sort((a, b) => a - b);
    const moves = results.reduce((s, r) => s + r.moves, 0);
    const bytes = results.reduce((s, r) => s + r.bytes, 0);
    const rooms = o.rooms - short;
    const out = {
      kind: o.kind, rooms, roomsShort: short, paceMs: o.paceMs, seconds: Number(wallSeconds.toFixed(2)), moves,
      samples: latencies.length,
      p50Ms: percentile(latencies, 0.5), p99Ms: percentile(latencies, 0.99), maxMs: latencies[latencies.length - 1],
      serverCpuSeconds: Number(cpu.toFixed(2)),
      serverCpuShare: Number((cpu / wallSeconds).toFixed(4)),
      movesPerSecond: Math.round(moves / wallSeconds),
      cpuUsPerMove: moves ? Number((cpu / moves * 1e6).toFixed(1)) : null,
      roomsPerCore: cpu > 0 ? Math.round(rooms / (cpu / wallSeconds)) : null,
      serverRssKb: rssKbOf(o.pid),
      bytesPerMovePerDevice: moves ? Number((bytes / moves / (o.kind === 'echo' ? 1 : kDevices - 1)).toFixed(1)) : null,
      errors: errors.slice(0, 5),
    };
    for (const k of ['p50Ms', 'p99Ms', 'maxMs']) if (out[k] !== null && out[k] !== undefined) out[k] = Number(out[k].toFixed(3));
    console.log(JSON.stringify(out));
    process.exit(0);
  }
}

const o = options();
if (cluster.isPrimary) {
  runPrimary(o);
} else {
  runWorker(o, Number(process.env.KAZOOT_LOAD_FIRST), Number(process.env.KAZOOT_LOAD_COUNT));
}
