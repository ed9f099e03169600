'use strict';

// The page's half of the web host (hosts/web): the canvas, the keyboard, the
// audio clock, the printed form and the line beneath the screen. The program
// (kazoot.js and kazoot.wasm) calls the methods of kazootPage; everything the
// game decides stays in the program.
const kazootPage = (() => {
  const kScreenWidth = 720;       // 80 cells of 9 pixels
  const kScreenHeight = 400;      // 25 cells of 16 pixels
  const kCellCount = 80 * 25;
  const kKeyQueueLimit = 15;      // the PC keyboard buffer's 15 keys; more are dropped
  const kAudioLeadSeconds = 0.05; // the first tone of a run starts this far ahead, so its successors
                                  // can be queued back to back even when the program wakes late
  const kVolume = 0.12;           // square waves are loud; about a speaker's level beside other tabs
  const kAudioRestMs = 2000;      // silent this long, the audio clock is stopped: a running one costs CPU
  const kLogLimit = 512;          // tones and keys remembered for kazootTest
  const kStatusRoomPx = 96;       // the status line and the button beneath the screen

  // The keys page.js hands on by name, in the order of the program's PcKeyName.
  const kNamedKeys = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp',
    'PageDown', 'Insert', 'Delete', 'Tab', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9',
    'F10', 'F11', 'F12'];
  const kControlKeys = {Enter: 13, Escape: 27, Backspace: 8};
  // The kinds of PageKey (hosts/web/web_keys.h).
  const kTyped = 0, kControl = 1, kNamed = 2, kAlt = 3;

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', {alpha: false});
  const image = context.createImageData(kScreenWidth, kScreenHeight);
  const statusLine = document.getElementById('status');
  const againButton = document.getElementById('again');
  const printedForm = document.getElementById('printed-form');

  let running = false;          // the program has started and not ended
  let ended = null;             // {status, message} once the program has ended
  let glyphs = null;            // code page 437 code -> its character, from the program
  const early = [];             // keydowns before the program started, mapped when it starts
  const keys = [];              // PC keys waiting, as (extended << 8) | code
  let waiter = null;            // the program's pending wait: {done, timer}
  const cells = new Uint16Array(kCellCount);
  let blinkOn = true;
  let pictures = 0;
  let firstPictureMs = null;
  let scale = 1;
  let printCount = 0;

  let audio = null;             // the AudioContext, made on the first key
  let volume = null;
  let audioEnd = 0;             // audio-clock time at which the last queued tone ends
  const voices = new Set();
  let restTimer = null;         // stops the audio clock once nothing has sounded for a while
  const toneLog = [];
  const keyLog = [];            // every PC key queued, for kazootTest.keys()

  context.fillStyle = '#000';
  context.fillRect(0, 0, kScreenWidth, kScreenHeight);

  // Scale the screen by the largest whole factor of device pixels that fits.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = Math.min(window.innerWidth * ratio / kScreenWidth,
                          Math.max(0, window.innerHeight - kStatusRoomPx) * ratio / kScreenHeight);
    scale = Math.max(1, Math.floor(room));
    canvas.style.width = (kScreenWidth * scale / ratio) + 'px';
    canvas.style.height = (kScreenHeight * scale / ratio) + 'px';
  }

  // The page key of a keydown as [kind, value, modifiers, takeFromBrowser],
  // or null for a key the game never sees (the browser's own shortcuts).
  function pageKeyOf(event) {
    if (event.metaKey || event.isComposing) return null;
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    const ctrl = event.ctrlKey && !altGraph;
    const alt = event.altKey && !altGraph;
    const modifiers = (event.shiftKey ? 1 : 0) | (ctrl ? 2 : 0) | (alt ? 4 : 0);
    const key = event.key;
    if (key in kControlKeys) return [kControl, kControlKeys[key], modifiers, !ctrl && !alt];
    const named = kNamedKeys.indexOf(key);
    if (named >= 0) {
      const functionKey = key.startsWith('F');  // F5 reloads, F11 fills the screen: leave them be
      return [kNamed, named, modifiers, !ctrl && !alt && !functionKey];
    }
    if (alt && !ctrl) {
      const match = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(event.code);
      if (!match) return null;
      return [kAlt, (match[1] || match[2]).toLowerCase().codePointAt(0), modifiers, false];
    }
    if (ctrl) return null;
    const characters = Array.from(key);
    if (characters.length !== 1) return null;
    return [kTyped, characters[0].codePointAt(0), modifiers, true];
  }

  // Remember one entry of a test log, forgetting the oldest.
  function remember(log, entry) {
    if (log.length >= kLogLimit) log.shift();
    log.push(entry);
  }

  // Queue one PC key for the program and end its wait.
  function queue(pcKey) {
    if (pcKey < 0 || keys.length >= kKeyQueueLimit) return;
    keys.push(pcKey);
    remember(keyLog, pcKey);
    if (waiter) waiter.done();
  }

  // The browser lets a page sound only after a key or a click.
  function startAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    if (!audio) {
      audio = new Context();
      volume = audio.createGain();
      volume.gain.value = kVolume;
      volume.connect(audio.destination);
    }
    if (audio.state === 'suspended') audio.resume();
    restLater();
  }

  // Stop the audio clock once no tone has sounded for kAudioRestMs.
  function restLater() {
    if (restTimer !== null) clearTimeout(restTimer);
    restTimer = setTimeout(() => {
      restTimer = null;
      if (voices.size === 0 && audio.state === 'running') audio.suspend();
    }, kAudioRestMs);
  }

  function onKeyDown(event) {
    if (ended) return;
    const pageKey = pageKeyOf(event);
    if (!pageKey) return;
    startAudio();
    if (!running) {
      if (pageKey[3]) event.preventDefault();
      if (early.length < kKeyQueueLimit) early.push(pageKey);
      return;
    }
    const pcKey = Module._kazoot_web_key(pageKey[0], pageKey[1], pageKey[2]);
    if (pcKey < 0) return;  // no PC key: the browser may have it
    if (pageKey[3]) event.preventDefault();
    queue(pcKey);
  }

  // Text of code page 437 bytes; CR is dropped and LF ends a line.
  function textOf(bytes) {
    let text = '';
    for (const byte of bytes) {
      if (byte === 13) continue;
      text += byte === 10 ? '\n' : glyphs[byte];
    }
    return text;
  }

  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('resize', fit);
  fit();
  againButton.addEventListener('click', () => window.location.reload());

  return {
    // The program is running: map the keys struck while it loaded.
    started() {
      glyphs = Array.from({length: 256}, (_, code) => String.fromCodePoint(Module._kazoot_web_glyph(code)));
      running = true;
      statusLine.textContent = '';
      for (const pageKey of early.splice(0)) queue(Module._kazoot_web_key(...pageKey.slice(0, 3)));
    },

    // The page could not load or run the program.
    failed(what) {
      running = false;
      ended = {status: 1, message: 'Kazoot could not run in this browser: ' + what};
      statusLine.textContent = ended.message;
    },

    // The program ended: the screen keeps its last picture.
    ended(status, message) {
      running = false;
      ended = {status, message};
      if (waiter) waiter.done();
      statusLine.textContent = status === 0 ? 'The game has ended.' : message;
      againButton.textContent = status === 0 ? 'Play again' : 'Start again';
      againButton.hidden = false;
      againButton.focus();
    },

    // One picture of the screen and the grid it shows.
    show(rgba, grid, blink) {
      image.data.set(rgba);
      context.putImageData(image, 0, 0);
      cells.set(grid);
      blinkOn = blink;
      pictures += 1;
      if (firstPictureMs === null) firstPictureMs = performance.now();
    },

    hasKey() { return keys.length > 0; },
    nextKey() { return keys.length > 0 ? keys.shift() : -1; },

    // Resolves after `ms` milliseconds (never for Infinity) or when a key comes.
    wait(ms) {
      if (keys.length > 0 || ended) return Promise.resolve();
      return new Promise((resolve) => {
        const mine = {
          done() {
            if (waiter !== mine) return;
            waiter = null;
            if (mine.timer !== null) clearTimeout(mine.timer);
            resolve();
          },
          timer: null,
        };
        waiter = mine;
        if (Number.isFinite(ms)) mine.timer = setTimeout(mine.done, Math.max(0, ms));
      });
    },

    // A square wave, queued on the audio clock right after the last one.
    tone(hz, seconds) {
      let start = null;
      if (audio && audio.state !== 'closed') {
        // A resting clock stands still and goes on from there when resumed,
        // so a tone queued now starts its lead after the clock runs again.
        if (audio.state === 'suspended') audio.resume();
        const now = audio.currentTime;
        start = audioEnd > now ? audioEnd : now + kAudioLeadSeconds;
        const voice = audio.createOscillator();
        voice.type = 'square';
        voice.frequency.value = hz;
        voice.connect(volume);
        voice.start(start);
        voice.stop(start + seconds);
        voice.onended = () => {
          voices.delete(voice);
          voice.disconnect();
          if (voices.size === 0) restLater();
        };
        voices.add(voice);
        audioEnd = start + seconds;
      }
      remember(toneLog, {hz, seconds, start});
    },

    silence() {
      for (const voice of voices) {
        voice.onended = null;
        voice.stop();
        voice.disconnect();
      }
      voices.clear();
      audioEnd = 0;
      if (audio) restLater();
    },

    // The printed form as a plain page in the browser's print dialog.
    print(bytes) {
      printedForm.textContent = textOf(bytes);
      printCount += 1;
      window.print();
    },

    // What the browser tests read (tests/web).
    test: {
      // The grid the canvas shows: 25 rows of text, the 2000 cells, the blink phase.
      grid() {
        const rows = [];
        for (let row = 0; row < 25; row++) {
          let text = '';
          for (let column = 0; column < 80; column++) text += glyphs ? glyphs[cells[row * 80 + column] & 0xFF] : ' ';
          rows.push(text);
        }
        return {rows, cells: Array.from(cells), blinkOn, pictures};
      },
      // The PC keys queued so far, as (extended << 8) | code.
      keys() { return keyLog.slice(); },
      // The tones sounded so far: {hz, seconds, start on the audio clock or null}.
      tones() { return toneLog.slice(); },
      state() {
        return {running, ended, firstPictureMs, pictures, scale, printCount,
                printed: printedForm.textContent, audio: audio ? audio.state : null};
      },
    },
  };
})();

// Emscripten's settings for kazoot.js.
var Module = {
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  onRuntimeInitialized: () => kazootPage.started(),
  onAbort: (what) => kazootPage.failed(String(what)),
};

// The tests' way in.
window.kazootTest = kazootPage.test;
