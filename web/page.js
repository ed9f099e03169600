'use strict';

// The page's half of the web host (hosts/web): the screen, the keyboard, the
// touch keys and the typing field, the audio clock, the printed form and the
// frame around the game. The program (kazoot.js and kazoot.wasm) calls the
// methods of kazootPage; everything the game decides stays in the program.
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
  const kWholeFactorShare = 0.9;  // a whole factor must fill this share of the room's width or height
  const kRepeatDelayMs = 500;     // the PC keyboard's typematic delay...
  const kRepeatRateHz = 10.9;     // ...and rate, as the AT keyboard starts up
  const kMutedKey = 'kazoot.muted';  // local storage: the mute switch
  const kHouseRulesKey = 'kazoot.houseRules';  // local storage: the house rule switch, for the next game
  const kAnnouncementsKept = 8;    // sentences the live region keeps; older ones are dropped

  // The keys page.js hands on by name, in the order of the program's PcKeyName.
  const kNamedKeys = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp',
    'PageDown', 'Insert', 'Delete', 'Tab', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9',
    'F10', 'F11', 'F12'];
  const kControlKeys = {Enter: 13, Escape: 27, Backspace: 8};
  // The kinds of PageKey (hosts/web/web_keys.h).
  const kTyped = 0, kControl = 1, kNamed = 2, kAlt = 3;
  const kKindNames = {typed: kTyped, control: kControl, named: kNamed};
  const kSpaceKey = [kTyped, 32, 0];  // what a tap on the picture presses

  // The game's own texts that tell what a screen takes. Where one of
  // kAnyKeyTexts shows, any key goes on, so a tap on the picture is a key;
  // the count and the names are typed while kTypingText shows without any of
  // kNotTypingTexts; kMenuText is the main menu, where no game is running.
  const kAnyKeyTexts = [
    'Press any key',                    // opening, devotional screen, a count out of range
    'We have a Winner!',                // the play field's last key
    'Press key for Menu',               // winner screen
    "Walk on 5's ==> 1000",             // points window
    'for a Straight',                   // odds window
    'Press key when printer ready.',    // mail-in form, printing
    'SUGGESTIONS:',                     // mail-in form, viewed
    'Hit any key to return to system',  // fatal report
  ];
  const kTypingText = 'Number of players ==>';
  const kNotTypingTexts = ['Press any key', 'Are the names correct'];
  const kMenuText = 'Press 1, 2 or 3';

  // The play field as the game draws it (rows and columns counted from 1),
  // for taps on its dice, its options and its bottom line. It shows when
  // its three panels' titles do; a window over it hides one of them.
  const kFieldTexts = ['THE DICE', 'ENTER CARRIES OUT', 'i  Instructions'];
  const kRollRow = 10;                          // the dice of the last roll
  const kMarkerRow = 12;                        // the "^" under the selected die
  const kDigitColumns = [36, 39, 42, 45, 48];   // each die's digit on both rows
  const kDiceBox = {top: 8, bottom: 18, left: 31, right: 53};    // a tap here is on the nearest die
  const kArrowRows = [11, 13, 15];              // the option arrow beside options 1, 2 and 3
  const kArrowColumn = 60;
  const kArrowAttribute = 0x1D;                 // light magenta on blue: the arrow as it shows (hidden, blue on blue)
  const kOptionsBox = {top: 8, bottom: 18, left: 56, right: 78}; // a tap here is on the nearest option
  const kBottomRow = 24;                        // "i  Instructions  p  Points  o  Odds  q  Quit"
  const kBottomKeys = [['i', 'i  Instructions'], ['p', 'p  Points'], ['o', 'o  Odds'], ['q', 'q  Quit']];
  const kNamedIndex = {up: 0, down: 1, left: 2, right: 3};  // in kNamedKeys

  const $ = (id) => document.getElementById(id);
  const body = document.body;
  const canvas = $('screen');
  const screenBox = $('screen-box');
  const context = canvas.getContext('2d', {alpha: false});
  const source = document.createElement('canvas');  // the 720 x 400 picture as the program drew it
  source.width = kScreenWidth;
  source.height = kScreenHeight;
  const sourceContext = source.getContext('2d', {alpha: false});
  const prescaled = document.createElement('canvas');  // the picture enlarged by a whole factor
  const prescaledContext = prescaled.getContext('2d', {alpha: false});
  const image = sourceContext.createImageData(kScreenWidth, kScreenHeight);
  const statusLine = $('status');
  const screenTextBox = $('screen-text');
  const announcements = $('announcements');
  const houseButton = $('house-rule');
  const againButton = $('again');
  const printedForm = $('printed-form');
  const typing = $('typing');
  const typingLabel = $('typing-label');
  const touchToggle = $('touch-toggle');
  const muteButton = $('mute');

  // The picture's shape: the VGA's 720 x 400, or the PC monitor's 4:3 when
  // the address asks for it (?aspect=4:3).
  const shape = new URLSearchParams(window.location.search).get('aspect') === '4:3'
    ? {width: 720, height: 540} : {width: kScreenWidth, height: kScreenHeight};

  let running = false;          // the program has started and not ended
  let ended = null;             // {status, message} once the program has ended
  let glyphs = null;            // code page 437 code -> its character, from the program
  const early = [];             // page keys struck before the program started, mapped when it starts
  const keys = [];              // PC keys waiting, as (extended << 8) | code
  let waiter = null;            // the program's pending wait: {done, timer}
  const cells = new Uint16Array(kCellCount);
  let blinkOn = true;
  let pictures = 0;
  let gridVersion = 0;          // counts the pictures whose cells differ from the one before
  let firstPictureMs = null;
  let printCount = 0;
  let fitted = {width: 0, height: 0, scale: 0, sharp: false, ratio: 1};

  let screenText = '';          // the grid's text, row after row, for the screen's kind
  let anyKeyScreen = false;     // any key goes on here
  let typingScreen = false;     // the count or a name is being typed
  let inGame = false;           // from the player count to the menu again
  let tappedVersion = -1;       // the grid version a tap was last a key on
  let fieldScreen = false;      // the play field shows, with no window over it
  let refusal = false;          // the status line says why a key did nothing
  let houseRulesChosen = false; // the house rule switch, for the next game
  let gameHouseRules = null;    // the rule the game that runs plays by (null: none told)
  const announceLog = [];       // every sentence announced, for kazootTest

  let touchShown = false;       // the touch keys are on the page
  let touchChosen = false;      // the player chose with the button; no guessing after that
  let typed = '';               // what the typing field held after its last input

  let audio = null;             // the AudioContext, made on the first key
  let volume = null;
  let muted = false;
  let audioEnd = 0;             // audio-clock time at which the last queued tone ends
  const voices = new Set();
  let restTimer = null;         // stops the audio clock once nothing has sounded for a while
  const toneLog = [];
  const keyLog = [];            // every PC key queued, for kazootTest.keys()
  const keyTimeLog = [];        // when each was queued, on the page's clock

  let newVersion = null;        // the service worker of a new version of the page, waiting
  let tookOver = false;         // this page let it take over: load the page again from it
  let wakeLock = null;          // the screen kept awake while a game runs
  let wakeLockAsked = false;
  let room = null;              // in a room of kazoot-server (web/room.js): {key(pcKey), again()}

  // ---- The screen ----

  // The picture's size in device pixels for the room left to it: a whole
  // factor of the VGA's pixels when that fills at least kWholeFactorShare of
  // the room's width or height, else the exact fit, scaled sharply.
  function sizeFor(roomWidth, roomHeight) {
    const exact = Math.min(roomWidth / shape.width, roomHeight / shape.height);
    const whole = Math.floor(exact);
    if (shape.height === kScreenHeight && whole >= 1 &&
        (kScreenWidth * whole >= kWholeFactorShare * roomWidth ||
         kScreenHeight * whole >= kWholeFactorShare * roomHeight)) {
      return {width: kScreenWidth * whole, height: kScreenHeight * whole, sharp: false};
    }
    const fits = (width, height) => width <= roomWidth && height <= roomHeight;
    let width = Math.max(1, Math.floor(shape.width * exact));
    let height = Math.max(1, Math.floor(shape.height * exact));
    if (!fits(width, height)) width = height = 1;  // no room at all
    return {width, height, sharp: true};
  }

  // Size the screen to the room the rest of the page leaves it, on whole
  // device pixels, and paint it again at a new size (before the first
  // picture the canvas is black by itself).
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const box = screenBox.getBoundingClientRect();
    const size = sizeFor(Math.floor(box.width * ratio + 0.01), Math.floor(box.height * ratio + 0.01));
    const resized = canvas.width !== size.width || canvas.height !== size.height;
    if (resized) {
      canvas.width = size.width;
      canvas.height = size.height;
    }
    // Centred in the box (at its top above the touch keys of a portrait
    // screen), with its corner on a device pixel so that nothing resamples
    // the picture on its way to the display.
    const atTop = touchShown && window.innerHeight > window.innerWidth;
    const left = Math.round((box.left + (box.width - size.width / ratio) / 2) * ratio) / ratio - box.left;
    const top = Math.round((box.top + (atTop ? 0 : (box.height - size.height / ratio) / 2)) * ratio) / ratio -
                box.top;
    canvas.style.width = (size.width / ratio) + 'px';
    canvas.style.height = (size.height / ratio) + 'px';
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    fitted = {width: size.width, height: size.height, scale: size.width / kScreenWidth, sharp: size.sharp, ratio};
    if (resized && pictures > 0) paint();
  }

  // Draw the 720 x 400 picture onto the screen's device pixels: whole
  // factors pixel for pixel; other sizes first enlarged by the whole factor
  // above, pixel for pixel, then reduced with linear filtering, so every
  // VGA pixel keeps its share of the width and only edges blend.
  function paint() {
    const {width, height, sharp} = fitted;
    if (!sharp) {
      context.imageSmoothingEnabled = false;
      context.drawImage(source, 0, 0, width, height);
      return;
    }
    const across = Math.max(1, Math.ceil(width / kScreenWidth));
    const down = Math.max(1, Math.ceil(height / kScreenHeight));
    if (prescaled.width !== kScreenWidth * across || prescaled.height !== kScreenHeight * down) {
      prescaled.width = kScreenWidth * across;
      prescaled.height = kScreenHeight * down;
    }
    prescaledContext.imageSmoothingEnabled = false;
    prescaledContext.drawImage(source, 0, 0, prescaled.width, prescaled.height);
    context.imageSmoothingEnabled = true;
    // Below the VGA's own size more than two pixels meet in one: average them.
    context.imageSmoothingQuality = width < kScreenWidth || height < kScreenHeight ? 'high' : 'low';
    context.drawImage(prescaled, 0, 0, width, height);
  }

  // ---- Keys ----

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
      // F5 reloads, F11 fills the screen: leave them be; F2 and F3 seat the computer.
      const functionKey = key.startsWith('F') && key !== 'F2' && key !== 'F3';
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
    remember(keyTimeLog, performance.now());
    if (waiter) waiter.done();
  }

  // A PC key to the game: the program's queue, or in a room the server.
  function deliver(pcKey) {
    if (pcKey < 0) return;
    if (room) room.key(pcKey);
    else queue(pcKey);
  }

  // Hand one page key [kind, value, modifiers] to the game through the shared
  // key table; false when it is no PC key (the browser may have it).
  function press(pageKey) {
    if (ended) return false;
    startAudio();
    if (refusal) {
      refusal = false;
      statusLine.textContent = '';
    }
    // Return ends the count or the name, wherever it came from: the field starts the next one empty.
    if (pageKey[0] === kControl && pageKey[1] === 13) clearTyping();
    if (!running) {
      if (early.length < kKeyQueueLimit) early.push(pageKey.slice(0, 3));
      return true;
    }
    const pcKey = Module._kazoot_web_key(pageKey[0], pageKey[1], pageKey[2]);
    if (pcKey < 0) return false;
    deliver(pcKey);
    return true;
  }

  // Whether a key event belongs to one of the page's own controls rather
  // than to the game: a focused button, link or field keeps its keys.
  function forControl(target) {
    return target instanceof Element && target !== typing &&
           target.closest('button, a, input, select, textarea, summary') !== null;
  }

  function onKeyDown(event) {
    if (event.target === typing) return;  // the typing field's own handler has it
    if (forControl(event.target)) {
      if (event.key === 'Escape') event.target.blur();  // the keys go back to the game
      return;
    }
    if (!event.isTrusted) return;
    if (!touchChosen) showTouchKeys(false);  // a keyboard is there after all
    const pageKey = pageKeyOf(event);
    if (!pageKey) return;
    if (press(pageKey) && pageKey[3]) event.preventDefault();
  }

  // ---- Touch keys ----

  // Show or hide the touch keys, and with them the typing field's place.
  function showTouchKeys(shown) {
    if (shown === touchShown) return;
    touchShown = shown;
    body.classList.toggle('touch', shown);
    touchToggle.setAttribute('aria-pressed', String(shown));
    updateTyping();
    fit();
  }

  // The page key a touch key stands for, from its data-key ("kind value").
  function touchKeyOf(button) {
    const [kind, value] = button.dataset.key.split(' ');
    return [kKindNames[kind], Number(value), 0];
  }

  // A touch key is held from pointerdown to its release: shown pressed, its
  // key queued at once and, for the arrows, repeated as the PC repeats a
  // held key.
  function bindTouchKey(button) {
    let repeat = null;
    const release = () => {
      button.classList.remove('pressed');
      if (repeat !== null) clearTimeout(repeat);
      repeat = null;
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();  // no focus, no text selection, no mouse events after it
      if (event.button !== 0) return;
      button.setPointerCapture(event.pointerId);
      button.classList.add('pressed');
      const pageKey = touchKeyOf(button);
      press(pageKey);
      // At the menu "1" and at the names' question "n" lead to typing: the
      // phone's keyboard comes up only from inside a touch.
      if (typingFollows(pageKey)) focusTyping();
      if ('repeat' in button.dataset) {
        const again = () => {
          press(pageKey);
          repeat = setTimeout(again, 1000 / kRepeatRateHz);
        };
        repeat = setTimeout(again, kRepeatDelayMs);
      }
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      button.addEventListener(type, release);
    }
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // Whether the key struck leads to the typing of the count or a name.
  function typingFollows(pageKey) {
    if (pageKey[0] !== kTyped) return false;
    return (pageKey[1] === 49 && screenText.includes(kMenuText)) ||
           (pageKey[1] === 110 && screenText.includes('Are the names correct'));
  }

  // ---- The typing field ----

  // The phone's keyboard types into a field beside the picture: what is
  // added to it reaches the game as typed keys, what is taken away as
  // Backspace, Return as Return.
  function onTypingInput() {
    const now = typing.value;
    let common = 0;
    while (common < typed.length && common < now.length && typed[common] === now[common]) common += 1;
    for (let i = common; i < typed.length; i++) press([kControl, 8, 0]);
    for (const character of Array.from(now.slice(common))) {
      if (character === '\n' || character === '\r') continue;
      press([kTyped, character.codePointAt(0), 0]);
    }
    typed = now;
    keepCaretAtEnd();
  }

  function keepCaretAtEnd() {
    const end = typing.value.length;
    if (typing.selectionStart !== end || typing.selectionEnd !== end) typing.setSelectionRange(end, end);
  }

  function clearTyping() {
    typing.value = '';
    typed = '';
  }

  // Keys of the field that are no characters: Return, Backspace on an empty
  // field, the cursor and editing keys, straight through the key table.
  function onTypingKeyDown(event) {
    if (event.isComposing || event.key === 'Unidentified' || event.key === 'Process') return;
    const pageKey = pageKeyOf(event);
    if (!pageKey || pageKey[0] === kTyped) return;  // characters come through the input event
    if (pageKey[0] === kControl && pageKey[1] === 8 && typing.value !== '') return;  // an input event follows
    if (press(pageKey)) event.preventDefault();
  }

  function focusTyping() {
    typingLabel.hidden = false;
    if (document.activeElement !== typing) typing.focus({preventScroll: true});
  }

  // The field shows and keeps the focus while the count or a name is typed
  // on a touch screen; elsewhere it is put away, and the phone's keyboard
  // with it.
  function updateTyping() {
    const wanted = touchShown && typingScreen && running;
    typingLabel.hidden = !wanted;
    if (wanted) {
      focusTyping();
    } else {
      if (document.activeElement === typing) typing.blur();
      clearTyping();
    }
  }

  // ---- What the screen takes ----

  // Read the new grid's texts: where a tap is a key, where typing goes on,
  // whether a game runs.
  function onNewGrid() {
    gridVersion += 1;
    if (!glyphs) return;
    let text = '';
    for (let i = 0; i < kCellCount; i++) {
      text += glyphs[cells[i] & 0xFF];
      if (i % 80 === 79) text += '\n';
    }
    screenText = text;
    anyKeyScreen = kAnyKeyTexts.some((t) => text.includes(t));
    const wasTyping = typingScreen;
    typingScreen = text.includes(kTypingText) && !kNotTypingTexts.some((t) => text.includes(t));
    fieldScreen = kFieldTexts.every((t) => text.includes(t));
    if (typingScreen || fieldScreen) inGame = true;
    if (text.includes(kMenuText)) {
      inGame = false;
      gameHouseRules = null;
      offerTakeOver();
    }
    body.classList.toggle('in-game', inGame);
    showHouseRule();
    showRecordsHint();
    screenTextBox.textContent = visibleText();
    if (wasTyping !== typingScreen || !typingScreen) updateTyping();
    keepAwake();
  }

  // The text copy for assistive technology: the 25 rows as they are seen
  // (text in its background's colour is blank), with the frames' lines and
  // the block shading blank too, so that a screen reader reads the words and
  // not the drawing; blanks at the rows' ends dropped.
  function visibleText() {
    let text = '';
    for (let i = 0; i < kCellCount; i++) {
      const attribute = cells[i] >> 8;
      const glyph = glyphs[cells[i] & 0xFF];
      const drawing = glyph >= '\u2500' && glyph <= '\u259F';  // box drawing and block elements
      text += drawing || (attribute & 0x0F) === ((attribute >> 4) & 0x07) ? ' ' : glyph;
      if (i % 80 === 79) text += '\n';
    }
    return text.replace(/ +\n/g, '\n');
  }

  // The character of cell (row, column), both counted from 1.
  function charAt(row, column) {
    return screenText[(row - 1) * 81 + (column - 1)];
  }

  // The keys a person would strike for a tap on cell (row, column) of the
  // play field: the arrows to the die, then Space; the arrows to the option,
  // then Return; a letter of the bottom line. Null where a tap means nothing.
  function fieldKeysFor(row, column) {
    const inside = (box) => row >= box.top && row <= box.bottom && column >= box.left && column <= box.right;
    const steps = (count, key) => Array.from({length: Math.abs(count)}, () => [kNamed, kNamedIndex[key], 0]);
    if (inside(kDiceBox)) {
      let die = 0;
      kDigitColumns.forEach((c, k) => {
        if (Math.abs(c - column) < Math.abs(kDigitColumns[die] - column)) die = k;
      });
      if (!/[1-6]/.test(charAt(kRollRow, kDigitColumns[die]))) return null;  // no die there
      const marker = kDigitColumns.findIndex((c) => charAt(kMarkerRow, c) === '^');
      if (marker < 0) return null;
      return [...steps(die - marker, die > marker ? 'right' : 'left'), kSpaceKey];
    }
    if (inside(kOptionsBox)) {
      const option = Math.max(0, Math.min(2, Math.floor((row - kArrowRows[0]) / 2)));
      const arrow = kArrowRows.findIndex((r) => (cells[(r - 1) * 80 + kArrowColumn - 1] >> 8) === kArrowAttribute);
      if (arrow < 0) return null;
      return [...steps(option - arrow, option > arrow ? 'down' : 'up'), [kControl, 13, 0]];
    }
    if (row >= kBottomRow - 1) {
      const line = screenText.slice((kBottomRow - 1) * 81, kBottomRow * 81);
      for (const [letter, label] of kBottomKeys) {
        const at = line.indexOf(label);
        if (at >= 0 && column >= at + 1 && column <= at + label.length) return [[kTyped, letter.codePointAt(0), 0]];
      }
    }
    return null;
  }

  // The cell of the grid under a point of the canvas, counted from 1.
  function cellAt(event) {
    const box = canvas.getBoundingClientRect();
    const column = Math.floor((event.clientX - box.left) / box.width * 80) + 1;
    const row = Math.floor((event.clientY - box.top) / box.height * 25) + 1;
    return column >= 1 && column <= 80 && row >= 1 && row <= 25 ? {row, column} : null;
  }

  // A tap on the picture: where any key goes on, that key (once a screen);
  // on the play field, the keys for the die, the option or the letter under
  // it; at the count or a name, the phone's keyboard. A click of the mouse
  // acts on the play field alone.
  function onScreenPointerDown(event) {
    const mouse = event.pointerType === 'mouse';
    if (mouse && event.button !== 0) return;
    if (!mouse) event.preventDefault();
    if (fieldScreen && !anyKeyScreen) {
      const cell = cellAt(event);
      const keys = cell && fieldKeysFor(cell.row, cell.column);
      if (keys) {
        if (mouse) event.preventDefault();
        for (const pageKey of keys) press(pageKey);
        return;
      }
    }
    if (mouse) return;
    if (typingScreen) {
      focusTyping();
      return;
    }
    if (!anyKeyScreen || tappedVersion === gridVersion) return;
    tappedVersion = gridVersion;
    press(kSpaceKey);
  }

  // ---- The house rule and what the game says beside its screen ----

  // The switch shows the choice for the next game, or while a game runs the
  // rule that game plays by (it cannot change then).
  function showHouseRule() {
    const running = inGame && gameHouseRules !== null;
    const on = running ? gameHouseRules : houseRulesChosen;
    houseButton.setAttribute('aria-pressed', String(on));
    houseButton.disabled = inGame;
    houseButton.title = inGame ? 'The game that runs plays ' + (on ? 'by the house rule' : 'without the house rule') +
                                 '; the switch is for the next game'
                               : 'Roll once before passing a table you took over; for the next game';
  }

  function setHouseRule(on) {
    houseRulesChosen = on;
    try {
      if (on) window.localStorage.setItem(kHouseRulesKey, '1'); else window.localStorage.removeItem(kHouseRulesKey);
    } catch (error) {
      // No storage (a private window): the switch holds for this visit.
    }
    showHouseRule();
  }

  // With nothing else to say and no game running, the status line points
  // to the saved game and the record of games below the screen.
  function showRecordsHint() {
    const beside = $('beside');
    const wanted = running && !inGame && !refusal && beside && !beside.hidden;
    const hint = $('to-records');
    if (wanted && !hint && statusLine.textContent === '') {
      const link = document.createElement('a');
      link.id = 'to-records';
      link.href = '#beside';
      link.textContent = document.getElementById('resume') ? 'A saved game waits below the screen'
                                                            : 'The record of games is below the screen';
      statusLine.replaceChildren(link);
    } else if (!wanted && hint) {
      hint.remove();
    }
  }

  // A sentence for the live region: kept with the last few, so a reader
  // hears each one once as it is added.
  function announce(text) {
    remember(announceLog, text);
    const line = document.createElement('p');
    line.textContent = text;
    announcements.append(line);
    while (announcements.childElementCount > kAnnouncementsKept) announcements.firstElementChild.remove();
  }

  // Keep the screen awake while a game runs and the page is seen.
  async function keepAwake() {
    const wanted = inGame && running && document.visibilityState === 'visible';
    if (wanted && !wakeLock && !wakeLockAsked && navigator.wakeLock) {
      wakeLockAsked = true;
      try {
        const lock = await navigator.wakeLock.request('screen');
        lock.addEventListener('release', () => { if (wakeLock === lock) wakeLock = null; });
        wakeLock = lock;
      } catch (error) {
        // Refused (battery saver, no permission): the screen may sleep.
      }
      wakeLockAsked = false;
      if (!(inGame && running)) keepAwake();
    } else if (!wanted && wakeLock) {
      const lock = wakeLock;
      wakeLock = null;
      lock.release();
    }
  }

  // The browser asks before the page is left in the middle of a game.
  function onBeforeUnload(event) {
    if (!inGame || !running || room) return;  // a room's game stays on its server
    event.preventDefault();
    event.returnValue = '';
  }

  // ---- Sound ----

  // The browser lets a page sound only after a key or a touch.
  function startAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context || muted) return;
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
      if (audio && voices.size === 0 && audio.state === 'running') audio.suspend();
    }, kAudioRestMs);
  }

  function setMuted(on) {
    muted = on;
    muteButton.setAttribute('aria-pressed', String(on));
    try {
      if (on) window.localStorage.setItem(kMutedKey, '1'); else window.localStorage.removeItem(kMutedKey);
    } catch (error) {
      // No storage (a private window): the switch holds for this visit.
    }
    if (on) stopVoices();
  }

  function stopVoices() {
    for (const voice of voices) {
      voice.onended = null;
      voice.stop();
      voice.disconnect();
    }
    voices.clear();
    audioEnd = 0;
    if (audio) restLater();
  }

  // ---- The page around the game ----

  // Text of code page 437 bytes; CR is dropped and LF ends a line.
  function textOf(bytes) {
    let text = '';
    for (const byte of bytes) {
      if (byte === 13) continue;
      text += byte === 10 ? '\n' : glyphs[byte];
    }
    return text;
  }

  // A button that folds its panel out and away.
  function bindPanel(button) {
    const panel = $(button.getAttribute('aria-controls'));
    button.addEventListener('click', () => {
      const open = panel.hidden;
      panel.hidden = !open;
      button.setAttribute('aria-expanded', String(open));
      fit();
    });
  }

  // The page's buttons take no focus from a pointer, so the keys stay the
  // game's; from the keyboard they take it as usual.
  function keepFocusOnGame(button) {
    button.addEventListener('pointerdown', (event) => {
      if (event.pointerType !== '') event.preventDefault();
    });
  }

  // Say on the page why the game cannot start, and what to do.
  function cannotStart(message) {
    running = false;
    body.classList.add('ended');
    ended = {status: 1, message};
    statusLine.textContent = message;
  }

  // A new version of the page, fetched whole by the service worker, takes
  // over when no game runs and the page loads again from it; during a game
  // it waits for the menu or the next visit.
  function offerTakeOver() {
    if (newVersion && running && !inGame) {
      newVersion.postMessage('take-over');
      newVersion = null;
      tookOver = true;
    }
  }

  function watchForNewVersion() {
    if (!('serviceWorker' in navigator) || !/^https?:$/.test(window.location.protocol)) return;
    // (The first worker also takes control of the page it was installed
    // from, which already holds all of its files: no reload for that.)
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (tookOver) window.location.reload();
    });
    window.addEventListener('load', async () => {
      let registration;
      try {
        registration = await navigator.serviceWorker.register('sw.js');
      } catch (error) {
        return;  // no worker (offline, a private window): the page plays as it is
      }
      const waitFor = (worker) => {
        if (!worker || !navigator.serviceWorker.controller) return;
        const ready = () => {
          newVersion = worker;
          offerTakeOver();
        };
        if (worker.state === 'installed') ready();
        else worker.addEventListener('statechange', () => { if (worker.state === 'installed') ready(); });
      };
      waitFor(registration.waiting || registration.installing);
      registration.addEventListener('updatefound', () => waitFor(registration.installing));
    });
  }

  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('resize', fit);
  window.addEventListener('beforeunload', onBeforeUnload);
  document.addEventListener('visibilitychange', keepAwake);
  if (window.ResizeObserver) new ResizeObserver(fit).observe(screenBox);
  canvas.addEventListener('pointerdown', onScreenPointerDown);
  for (const button of document.querySelectorAll('.key')) bindTouchKey(button);
  for (const button of document.querySelectorAll('#controls button')) keepFocusOnGame(button);
  bindPanel($('keys-button'));
  bindPanel($('credits-button'));
  touchToggle.addEventListener('click', () => {
    touchChosen = true;
    showTouchKeys(!touchShown);
  });
  muteButton.addEventListener('click', () => setMuted(!muted));
  houseButton.addEventListener('click', () => { if (!inGame) setHouseRule(!houseRulesChosen); });
  // No corrections, capitals or suggestions in names. Set here: the offline
  // HTML checker knows neither Safari's autocorrect nor the newer two.
  typing.setAttribute('autocorrect', 'off');
  typing.setAttribute('autocapitalize', 'off');
  typing.setAttribute('enterkeyhint', 'enter');
  typing.addEventListener('input', onTypingInput);
  typing.addEventListener('keydown', onTypingKeyDown);
  typing.addEventListener('select', keepCaretAtEnd);
  againButton.addEventListener('click', () => (room ? room.again() : window.location.reload()));
  try {
    muted = window.localStorage.getItem(kMutedKey) === '1';
  } catch (error) {
    muted = false;
  }
  muteButton.setAttribute('aria-pressed', String(muted));
  try {
    houseRulesChosen = window.localStorage.getItem(kHouseRulesKey) === '1';
  } catch (error) {
    houseRulesChosen = false;
  }
  // ?house-rules in the address turns the switch on, as --house-rules does.
  if (new URLSearchParams(window.location.search).has('house-rules')) houseRulesChosen = true;
  showHouseRule();
  // A touch screen and no key struck yet: the touch keys come up.
  if (navigator.maxTouchPoints > 0) showTouchKeys(true);
  fit();
  if (window.location.protocol === 'file:') {
    cannotStart('Kazoot cannot start from a file on the disk: browsers load its WebAssembly only from ' +
                'a web server. Open it through a web server: scripts/web');
  }
  watchForNewVersion();

  return {
    // The program is running: map the keys struck while it loaded.
    started() {
      glyphs = Array.from({length: 256}, (_, code) => String.fromCodePoint(Module._kazoot_web_glyph(code)));
      running = true;
      if (typeof kazootSavedGames !== 'undefined') kazootSavedGames.refresh();  // its tables come from the program
      statusLine.textContent = '';
      for (const pageKey of early.splice(0)) deliver(Module._kazoot_web_key(...pageKey));
      offerTakeOver();
    },

    // The page could not load or run the program.
    failed(what) {
      if (ended) return;  // already said why
      // Emscripten's advice to build again with assertions is for its developers, not for players.
      const reason = String(what).replace(/\s*\(?Build with -s ASSERTIONS=1[^)]*\)?\.?/i, '');
      cannotStart('Kazoot could not run in this browser: ' + reason);
    },

    // kazoot.js did not load.
    failedToLoad() {
      if (ended) return;
      cannotStart('Kazoot cannot start: its program, kazoot.js, did not load. Open the page through a web ' +
                  'server that has all of its files: scripts/web');
    },

    // The page plays in a room (web/room.js): the game is the server's, and
    // keys go to it through `hooks.key`; "Play again" calls `hooks.again`.
    // A watcher's keys do nothing: it has no touch keys.
    enterRoom(hooks) {
      room = hooks;
      houseButton.hidden = true;  // a room plays by its server's rule
      if (hooks.watching) {
        touchChosen = true;
        showTouchKeys(false);
      }
    },

    // The program ended: the screen keeps its last picture.
    ended(status, message) {
      running = false;
      inGame = false;
      body.classList.remove('in-game');
      body.classList.add('ended');
      ended = {status, message};
      if (waiter) waiter.done();
      updateTyping();
      keepAwake();
      statusLine.textContent = status === 0 ? 'The game has ended.' : message;
      againButton.textContent = status === 0 ? 'Play again' : 'Start again';
      againButton.hidden = false;
      fit();
      againButton.focus();
    },

    // One picture of the screen and the grid it shows.
    show(rgba, grid, blink) {
      image.data.set(rgba);
      sourceContext.putImageData(image, 0, 0);
      paint();
      let changed = false;
      for (let i = 0; i < kCellCount; i++) {
        if (cells[i] !== grid[i]) {
          changed = true;
          break;
        }
      }
      cells.set(grid);
      blinkOn = blink;
      pictures += 1;
      if (firstPictureMs === null) firstPictureMs = performance.now();
      if (changed || pictures === 1) onNewGrid();
    },

    // Whether the next game plays by the house rule, as the switch stands.
    houseRulesWanted() { return houseRulesChosen; },
    // The game that runs now plays by the house rule (true) or not.
    gameRules(on) {
      gameHouseRules = on;
      showHouseRule();
    },
    // Why a key did nothing: on the status line until the next key.
    refused(reason) {
      statusLine.textContent = reason;  // (the hint to the records goes with it)
      refusal = true;
    },
    // A sentence of the game's narration, for the live region.
    announce(text) { announce(text); },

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
      if (audio && audio.state !== 'closed' && !muted) {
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

    silence() { stopVoices(); },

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
      // The sentences announced so far, oldest first.
      announcements() { return announceLog.slice(); },
      // The PC keys queued so far, as (extended << 8) | code.
      keys() { return keyLog.slice(); },
      // When each of them was queued, in milliseconds on the page's clock.
      keyTimes() { return keyTimeLog.slice(); },
      // The tones sounded so far: {hz, seconds, start on the audio clock or null}.
      tones() { return toneLog.slice(); },
      state() {
        return {running, ended, firstPictureMs, pictures, scale: fitted.scale, sharp: fitted.sharp,
                deviceWidth: fitted.width, deviceHeight: fitted.height, printCount,
                printed: printedForm.textContent, audio: audio ? audio.state : null, muted,
                touchKeys: touchShown, anyKeyScreen, typingScreen, inGame, wakeLock: wakeLock !== null,
                fieldScreen, status: statusLine.textContent, houseRulesChosen, gameHouseRules};
      },
      // The 720 x 400 picture as the program drew it, before scaling.
      picture() { return source; },
      // Paint cells of alternate black and white over the whole picture, as
      // the screen would show such a grid, to measure how evenly it scales.
      paintCheckerboard() {
        const data = sourceContext.createImageData(kScreenWidth, kScreenHeight);
        for (let y = 0; y < kScreenHeight; y++) {
          for (let x = 0; x < kScreenWidth; x++) {
            const white = (Math.floor(x / 9) + Math.floor(y / 16)) % 2 === 0;
            data.data.fill(white ? 255 : 0, (y * kScreenWidth + x) * 4, (y * kScreenWidth + x) * 4 + 3);
            data.data[(y * kScreenWidth + x) * 4 + 3] = 255;
          }
        }
        sourceContext.putImageData(data, 0, 0);
        paint();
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
