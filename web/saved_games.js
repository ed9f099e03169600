// The record of games on the page: the saved game (written by the game after
// every move, in the browser's local storage), "Resume the game" beside the
// screen when one waits, and the tables of the last games and of each
// player's record, from the history the game adds every won game to.
"use strict";

const kazootSavedGames = (() => {
  const savedKey = "kazoot.savedGame";
  const historyKey = "kazoot.history";  // one JSON line a game, as the program's history.jsonl
  const resumeKey = "kazoot.resume";    // set by the button for the load it starts
  const shownGames = 20;

  const storage = (() => {
    try {
      return window.localStorage;
    } catch (error) {
      return null;  // storage turned off: nothing is kept
    }
  })();
  const get = (key) => (storage ? storage.getItem(key) : null);
  const set = (key, value) => {
    try {
      if (storage) storage.setItem(key, value);
    } catch (error) {
      note("The game could not be saved: " + error.message);
    }
  };

  let section = null;
  let message = null;

  // A line under the button: what went wrong with the saved game.
  function note(text) {
    if (message) message.textContent = text;
    if (section && text) section.hidden = false;
  }

  // The finished games in the history that can be read.
  function games() {
    const lines = (get(historyKey) || "").split("\n");
    const read = [];
    for (const line of lines) {
      if (!line) continue;
      try {
        const game = JSON.parse(line);
        if (game.v === 1 && Array.isArray(game.players) && game.players.length > 0) read.push(game);
      } catch (error) {
        // a damaged line costs itself only
      }
    }
    return read;
  }

  const pad = (text, width, right) => {
    text = String(text);
    const blanks = " ".repeat(Math.max(0, width - [...text].length));
    return right ? blanks + text : text + blanks;
  };
  const percent = (part, whole) => (whole > 0 ? (100 * part / whole).toFixed(1) + "%" : "-");

  // The same two tables as kazoot --history and kazoot --stats.
  function historyTable(list) {
    let text = "Ended             Target  Turns  Rolls  KAZOOTs  Winner      Players and final totals\n";
    for (const g of list.slice(-shownGames)) {
      const winner = g.players[g.winner - 1] ? g.players[g.winner - 1].name : "?";
      const seats = g.players.map((p) => p.name + " " + p.total + (p.computer ? " (computer)" : "")).join(", ");
      text += pad(String(g.ended).slice(0, 16).replace("T", " "), 16) + "  " + pad(g.target, 6, true) + "  " +
          pad(g.turns, 5, true) + "  " + pad(g.rolls, 5, true) + "  " + pad(g.kazoots, 7, true) + "  " +
          pad(winner, 10) + "  " + seats + "\n";
    }
    return text;
  }

  function statsTable(list) {
    const byName = new Map();
    for (const g of list) {
      g.players.forEach((p, seat) => {
        const s = byName.get(p.name) || {name: p.name, games: 0, wins: 0, points: 0, best: 0, turns: 0, kazoots: 0};
        s.games += 1;
        if (seat + 1 === g.winner) s.wins += 1;
        s.points += p.total;
        s.best = Math.max(s.best, p.best || 0);
        s.turns += p.turns || 0;
        s.kazoots += p.kazoots || 0;
        byName.set(p.name, s);
      });
    }
    const players = [...byName.values()].sort((a, b) => b.wins - a.wins || b.games - a.games ||
                                                         (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    let text = "Player      Games   Wins  Win rate  Average total  Best turn  KAZOOT rate\n";
    for (const p of players) {
      text += pad(p.name, 10) + "  " + pad(p.games, 5, true) + "  " + pad(p.wins, 5, true) + "  " +
          pad(percent(p.wins, p.games), 8, true) + "  " + pad(Math.round(p.points / p.games), 13, true) + "  " +
          pad(p.best, 9, true) + "  " + pad(percent(p.kazoots, p.turns), 11, true) + "\n";
    }
    return text;
  }

  // The button and the tables, beside the screen and outside the picture.
  function show() {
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
    if (get(savedKey)) {
      const button = document.createElement("button");
      button.type = "button";
      button.id = "resume";
      button.textContent = "Resume the game";
      button.addEventListener("click", () => {
        try {
          window.sessionStorage.setItem(resumeKey, "1");
        } catch (error) {
          return;
        }
        location.reload();
      });
      section.append(button);
    }
    message = document.createElement("p");
    message.id = "records-message";
    section.append(message);
    const list = games();
    if (list.length > 0) {
      for (const [id, title, text] of [["history-table", "The last games", historyTable(list)],
                                       ["stats-table", "Players", statsTable(list)]]) {
        const heading = document.createElement("h2");
        heading.textContent = title;
        const pre = document.createElement("pre");
        pre.id = id;
        pre.textContent = text;
        section.append(heading, pre);
      }
    }
    section.hidden = section.children.length <= 1 && !message.textContent;
  }

  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", show);
  } else {
    show();
  }

  return {
    save(text) {
      const first = !get(savedKey);
      set(savedKey, text);
      if (first) show();
    },
    discard() {
      if (storage) storage.removeItem(savedKey);
      show();
    },
    record(line) {
      const history = get(historyKey) || "";
      set(historyKey, history + (history && !history.endsWith("\n") ? "\n" : "") + line + "\n");
      show();
    },
    // The saved game when this load was started by "Resume the game", else null.
    toResume() {
      let asked = false;
      try {
        asked = window.sessionStorage.getItem(resumeKey) === "1";
        window.sessionStorage.removeItem(resumeKey);
      } catch (error) {
        asked = false;
      }
      return asked ? get(savedKey) : null;
    },
    // A saved game the game could not read: kept under another key, never deleted.
    setAside(why) {
      const text = get(savedKey);
      if (text !== null) {
        set(savedKey + ".unreadable." + Date.now(), text);
        storage.removeItem(savedKey);
      }
      note("The saved game could not be used (" + why + "); it is kept aside and a new game starts.");
      show();
    },
  };
})();
