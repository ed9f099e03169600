'use strict';
// Failover of a site of two kazoot-server processes sharing one Redis: a
// device opens a room at one, the process is killed with SIGKILL, and the
// device joins again with its token at the other (every 100 ms while the
// site says to come back later), until the room's screen is back. The time
// from the kill to that screen, KILLS times; the killed process is started
// again each time and the roles swap.
//
//   node failover.js KILLS SERVER_PROGRAM REDIS_URL FOLDER
const {spawn} = require('child_process');
const WebSocket = require('ws');

const [kills, program, redisUrl, folder] = [Number(process.argv[2]), process.argv[3], process.argv[4], process.argv[5]];
const now = () => Number(process.hrtime.bigint()) / 1e6;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// One server process of the site on a free port; resolves with {child, port}.
function startServer(index) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, ['--listen', '127.0.0.1:0', '--redis', redisUrl, '--state', `${folder}/f${index}`],
                        {stdio: ['ignore', 'pipe', 'ignore']});
    let text = '';
    child.stdout.on('data', (data) => {
      text += data;
      const found = /listening on http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
      if (found) resolve({child, port: Number(found[1])});
    });
    child.on('exit', () => reject(new Error('the server ended')));
  });
}

// Connect to `port`, send `first`, and resolve with the first screen's
// socket and welcome, or with the close code when it closes first.
function attempt(port, first) {
  return new Promise((resolve) => {
    const ws = new WebSocket(`ws://127.0.0.1:${port}/ws`, {origin: `http://127.0.0.1:${port}`});
    let welcome = null;
    ws.on('open', () => ws.send(JSON.stringify(first)));
    ws.on('message', (data, binary) => {
      if (!binary) {
        const m = JSON.parse(data.toString());
        if (m.t === 'welcome') welcome = m;
        return;
      }
      if (welcome) resolve({ws, welcome});
    });
    ws.on('close', (code) => resolve({code}));
    ws.on('error', () => resolve({code: -1}));
  });
}

(async () => {
  const servers = [await startServer(0), await startServer(1)];
  const times = [];
  let runner = 0;
  for (let k = 0; k < kills; k++) {
    const opened = await attempt(servers[runner].port, {t: 'open'});
    if (!opened.ws) throw new Error(`no room opened (close ${opened.code})`);
    const {room, token} = opened.welcome;
    servers[runner].child.kill('SIGKILL');
    const killed = now();
    const other = 1 - runner;
    let back = null;
    while (!back && now() - killed < 30000) {
      const tried = await attempt(servers[other].port, {t: 'join', room, token});
      if (tried.ws) back = tried; else await sleep(100);
    }
    if (!back) throw new Error('the room did not come back within 30 s');
    times.push((now() - killed) / 1000);
    back.ws.terminate();
    opened.ws.terminate();
    servers[runner] = await startServer(runner + 2 * (k + 1));
    runner = other;
  }
  servers.forEach((s) => s.child.kill('SIGTERM'));
  const sorted = [...times].sort((a, b) => a - b);
  console.log(JSON.stringify({figure: 'failover seconds', kills, median: Number(sorted[Math.floor(kills / 2)].toFixed(2)),
                              worst: Number(sorted[kills - 1].toFixed(2)), best: Number(sorted[0].toFixed(2)),
                              each: times.map((t) => Number(t.toFixed(2)))}));
  process.exit(0);
})().catch((error) => { console.error(String(error)); process.exit(1); });
