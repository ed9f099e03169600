// The record of games on the page: the saved game (written by the game after
// every move, in the browser's local storage), "Resume the game" beside the
// screen when one waits, and the tables of the last games and of each
// player's record, from the history the game adds every won game to.
//
// One tab at a time owns the saved game, as one program at a time holds the
// lock beside the native saved game: a tab that finds another tab's game
// playing keeps its own game unsaved and offers to take that game over, so
// no tab writes over another's game unasked. Nothing the page stores can
// stop a game: what cannot be read is passed over and counted.
"use strict";

const kazootSavedGames = (() => {
  const savedKey = "kazoot.savedGame";
  const historyKey = "kazoot.history";    // one JSON line a game, as the program's history.jsonl
  const resumeKey = "kazoot.resume";      // set by the button for the load it starts
  const takeOverKey = "kazoot.takeOver";  // set by "Take the game over" for the load it starts
  const lockName = "kazoot.savedGame";    // the Web Lock held by the tab that owns the saved game
  const otherTabMs = 1000;  // no lock by then: another tab holds it, not a reload's last page letting go
  const mostPoints = 1e9;  // the history's limits, as the program reads them
  const mostNameGlyphs = 10;

  const storage = (() => {
    try {
      return window.localStorage;
    } catch (error) {
      return null;  // storage turned off: nothing is kept
    }
  })();
  const get = (key) => {
    try {
      return storage ? storage.getItem(key) : null;
    } catch (error) {
      return null;
    }
  };
  const set = (key, value) => {
    try {
      if (storage) storage.setItem(key, value);
    } catch (error) {
      note("The game could not be saved: " + error.message);
    }
  };
  const drop = (key) => {
    try {
      if (storage) storage.removeItem(key);
    } catch (error) {
      // nothing more to do
    }
  };
  const session = (key, value) => {
    try {
      if (value === undefined) {
        const was = window.sessionStorage.getItem(key);
        window.sessionStorage.removeItem(key);
        return was;
      }
      window.sessionStorage.setItem(key, value);
      return value;
    } catch (error) {
      return null;
    }
  };

  // Who owns the saved game: "waiting" for the lock, "owner", "other" (another
  // tab holds it), "free" (the other tab has gone since), "taken" (another tab
  // took this tab's game over). Without Web Locks every tab is the owner, as before.
  let owner = "waiting";
  let pending = undefined;  // what the game asked to keep while waiting for the lock: text, null to remove
  const asked = {resume: session(resumeKey) === "1", takeOver: session(takeOverKey) === "1"};

  let section = null;
  let message = null;
  let noteText = "";  // kept over the section's rebuilding

  // A line under the button: what went wrong with the saved game.
  function note(text) {
    noteText = text;
    if (message) message.textContent = text;
    if (section && text) section.hidden = false;
  }

  // Whether a history entry holds what the tables read, within the limits the program reads it by.
  const count = (value, low, high) => Number.isInteger(value) && value >= low && value <= high;
  const optionalCount = (value) => value === undefined || count(value, 0, mostPoints);
  const printableName = (name) => {
    if (typeof name !== "string") return false;
    const glyphs = [...name];
    return glyphs.length <= mostNameGlyphs &&
        glyphs.every((g) => g.codePointAt(0) >= 0x20 && !(g.codePointAt(0) >= 0x7f && g.codePointAt(0) < 0xa0));
  };
  const readablePlayer = (p) => p !== null && typeof p === "object" && printableName(p.name) &&
      count(p.total, 0, mostPoints) && optionalCount(p.best) && optionalCount(p.turns) && optionalCount(p.kazoots) &&
      (p.kazoots || 0) <= (p.turns || 0) && (p.computer === undefined || typeof p.computer === "boolean");
  const readable = (g) => g !== null && typeof g === "object" && g.v === 1 && typeof g.ended === "string" &&
      g.ended.length <= 40 && !/[\u0000-\u001f]/.test(g.ended) && count(g.target, 0, mostPoints) &&
      optionalCount(g.turns) && optionalCount(g.rolls) && optionalCount(g.kazoots) && Array.isArray(g.players) &&
      g.players.length >= 1 && g.players.length <= 10 && g.players.every(readablePlayer) &&
      count(g.winner, 1, g.players.length);

  // The finished games in the history that can be read, and how many lines could not be.
  function games() {
    const lines = (get(historyKey) || "").split("\n");
    const read = [];
    let unreadable = 0;
    for (const line of lines) {
      if (!line || line === "\r") continue;
      try {
        const game = JSON.parse(line);
        if (readable(game)) {
          read.push(game);
        } else if (!(game && Number.isInteger(game.v) && game.v > 1)) {
          unreadable += 1;  // a later version's line is left alone, not counted
        }
      } catch (error) {
        unreadable += 1;  // a damaged line costs itself only
      }
    }
    return {read, unreadable};
  }

  // The two tables as kazoot --history and kazoot --stats print them, made
  // by the program itself from the history; null before the program runs
  // (the page shows them again once it does).
  let madeTables = null;
  function tables() {
    if (typeof Module === "undefined" || !Module._kazoot_web_history_tables) return null;
    madeTables = null;
    try {
      Module._kazoot_web_history_tables();
    } catch (error) {
      return null;  // the program is not ready
    }
    return madeTables;
  }

  // A button of the section that reloads the page for what `key` asks.
  function reloadButton(id, text, key) {
    const button = document.createElement("button");
    button.type = "button";
    button.id = id;
    button.textContent = text;
    button.addEventListener("click", () => {
      if (session(key, "1") === null) return;
      session(resumeKey, "1");
      location.reload();
    });
    return button;
  }

  // A page in a room of kazoot-server plays the server's game: it offers no
  // game of this browser's and shows none of its tables.
  const params = new URLSearchParams(location.search);
  const inRoom = params.has("room") || params.has("watch");

  // The screen a saved game keeps (four hex digits a cell, its code page code
  // in the low byte) as 25 lines of text, or null when there is none.
  function screenOf(saved) {
    const match = /\nscreen ([0-9a-f]{8000})\n/.exec(saved || "");
    if (!match) return null;
    const glyph = (code) => {
      try {
        if (typeof Module !== "undefined" && Module._kazoot_web_glyph) {
          return String.fromCodePoint(Module._kazoot_web_glyph(code));
        }
      } catch (error) {
        // the program is not ready: plain text below
      }
      return code >= 32 && code < 127 ? String.fromCharCode(code) : " ";
    };
    let text = "";
    for (let row = 0; row < 25; row++) {
      for (let column = 0; column < 80; column++) {
        const at = (row * 80 + column) * 4;
        text += glyph(parseInt(match[1].slice(at + 2, at + 4), 16));
      }
      text += "\n";
    }
    return text;
  }

  // Watching the other tab's game: its screen after each of its moves, beside this tab's own.
  let watching = false;
  function watchButton() {
    const button = document.createElement("button");
    button.type = "button";
    button.id = "watch";
    button.textContent = watching ? "Stop watching" : "Watch it here";
    button.setAttribute("aria-pressed", String(watching));
    button.addEventListener("click", () => {
      watching = !watching;
      showSafely();
    });
    return button;
  }

  // The button and the tables, beside the screen and outside the picture.
  function show() {
    if (inRoom) return;
    if (!section) {
      // The page's place beside the screen, or a section of our own after the status line.
      section = document.getElementById("beside");
      if (!section) {
        section = document.createElement("section");
        const below = document.getElementById("below");
        (below ? below.parentNode : document.body).insertBefore(section, below ? below.nextSibling : null);
      }
      section.setAttribute("aria-label", "Saved game and the record of games");
    }
    section.replaceChildren();
    if (owner === "other" || owner === "taken") {
      section.append(reloadButton("take-over", "Take the game over", takeOverKey), watchButton());
    } else if (get(savedKey) && owner !== "waiting") {
      section.append(reloadButton("resume", "Resume the game", resumeKey));
    }
    message = document.createElement("p");
    message.id = "records-message";
    message.textContent = noteText;
    section.append(message);
    if (watching && (owner === "other" || owner === "taken")) {
      const view = document.createElement("pre");
      view.id = "watched-game";
      view.setAttribute("aria-label", "The game in the other tab, as its last move left it");
      view.textContent = screenOf(get(savedKey)) || "The game in the other tab has ended.";
      section.append(view);
    }
    const {read, unreadable} = games();
    const made = read.length > 0 ? tables() : null;
    if (made && made[0]) {
      for (const [id, title, text] of [["history-table", "The last games", made[0]],
                                       ["stats-table", "Players", made[1]]]) {
        const heading = document.createElement("h2");
        heading.textContent = title;
        const pre = document.createElement("pre");
        pre.id = id;
        pre.textContent = text;
        section.append(heading, pre);
      }
      const counts = document.createElement("p");
      counts.id = "records-counts";
      counts.textContent = "A turn counts only when its player rolled in it. Best turn: the most banked by one " +
          "pass after a roll. KAZOOT rate: the share of those turns lost to a KAZOOT.";
      section.append(counts);
    }
    if (unreadable > 0) {
      const skipped = document.createElement("p");
      skipped.id = "history-unreadable";
      skipped.textContent = unreadable + (unreadable === 1 ? " line" : " lines") +
          " of the history could not be read and " +
          (unreadable === 1 ? "is left as it is." : "are left as they are.");
      section.append(skipped);
    }
    section.hidden = section.children.length <= 1 && !message.textContent;
  }

  // Shown whatever the storage holds: a fault here must never reach the game.
  function showSafely() {
    try {
      show();
    } catch (error) {
      console.error("kazoot: the record of games could not be shown:", error);
    }
  }

  // Keep or remove the saved game, when this tab owns it.
  function keep(text) {
    if (owner === "waiting") {
      pending = text;
      return;
    }
    if (owner !== "owner") return;
    const first = !get(savedKey);
    if (text === null) {
      drop(savedKey);
    } else {
      set(savedKey, text);
    }
    if (first !== (text === null)) showSafely();
  }

  function becomeOwner() {
    const was = owner;
    owner = "owner";
    if (was === "waiting" && pending !== undefined) keep(pending);
    pending = undefined;
    if (was !== "waiting") return;
    showSafely();
  }

  // The lock, held for as long as the tab shows this load; the browser lets it go when the tab goes.
  function claim() {
    const locks = navigator.locks;
    if (!locks || typeof locks.request !== "function") {
      becomeOwner();
      return;
    }
    const granted = () => {
      if (owner === "other") {
        // The other tab has gone; its game waits. This tab's own game stays unsaved.
        owner = "free";
        note("The other tab has closed; its game can be resumed here.");
        showSafely();
      } else if (owner === "waiting") {
        becomeOwner();
      }
      return new Promise(() => {});
    };
    const options = asked.takeOver ? {steal: true} : {};
    locks.request(lockName, options, granted).catch(() => {
      // Another tab took the lock: its game is the saved one now.
      owner = "taken";
      pending = undefined;
      note("Another tab took this game over; the moves in this tab are no longer saved.");
      showSafely();
    });
    setTimeout(() => {
      if (owner !== "waiting") return;
      owner = "other";
      pending = undefined;
      note("A game plays in another tab of this browser, so the game in this tab is not saved. " +
           "Watch that game here, or take it over to go on with it in this tab.");
      showSafely();
    }, otherTabMs);
  }

  // Each call from the game is kept from handing it an error.
  const guarded = (what) => (...args) => {
    try {
      return what(...args);
    } catch (error) {
      console.error("kazoot: the record of games:", error);
      return null;
    }
  };

  if (!inRoom) claim();  // a room's tab holds no game of this browser's
  // Another tab's move or finished game: the watched screen and the tables follow it.
  window.addEventListener("storage", (event) => {
    if (event.key === historyKey || event.key === null || (watching && event.key === savedKey)) showSafely();
  });
  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", showSafely);
  } else {
    showSafely();
  }

  return {
    // The history's text, for the program's tables, and the tables it made.
    historyText: () => get(historyKey) || "",
    tablesMade: (games, players) => {
      madeTables = [games, players];
    },
    // The program has started: its tables can be shown.
    refresh: () => showSafely(),
    save: guarded((text) => keep(text)),
    discard: guarded(() => keep(null)),
    record: guarded((line) => {
      const history = get(historyKey) || "";
      set(historyKey, history + (history && !history.endsWith("\n") ? "\n" : "") + line + "\n");
      showSafely();
    }),
    // The saved game when this load was started by "Resume the game" or
    // "Take the game over", else null.
    toResume: guarded(() => {
      const wanted = asked.resume;
      asked.resume = false;
      return wanted ? get(savedKey) : null;
    }),
    // A saved game the game could not read: kept under another key, never deleted.
    setAside: guarded((why) => {
      const text = get(savedKey);
      if (text !== null) {
        set(savedKey + ".unreadable." + Date.now(), text);
        drop(savedKey);
      }
      note("The saved game could not be used (" + why + "); it is kept aside and a new game starts.");
      showSafely();
    }),
  };
})();
