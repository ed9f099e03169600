'use strict';
// The smallest dice room that still plays like a turn of Kazoot: five dice,
// roll the ones not held, hold one, pass and bank. The peers' servers share it
// so each measures its own machinery, not a different game.

const kDice = 5;
const kSeats = 4;

// A fresh room: no dice thrown, nothing banked, the first seat to move.
function freshTable() {
  return {dice: new Array(kDice).fill(0), held: new Array(kDice).fill(false), running: 0,
          totals: new Array(kSeats).fill(0), current: 0};
}

// Throw the dice that are not held; `d6` gives a face 1-6.
function roll(table, d6) {
  for (let i = 0; i < kDice; i++) if (!table.held[i]) table.dice[i] = d6();
  table.running += table.dice.filter((face, i) => !table.held[i] && (face === 1 || face === 5)).length * 50;
}

// Hold or free die `die` (0-4).
function hold(table, die) {
  if (die >= 0 && die < kDice) table.held[die] = !table.held[die];
}

// Bank the running total and hand the dice to the next seat.
function pass(table) {
  table.totals[table.current] += table.running;
  table.running = 0;
  table.held.fill(false);
  table.current = (table.current + 1) % kSeats;
}

// The move a person makes `step` moves into a turn: roll, hold the first
// die, roll, pass; then the next seat begins again.
function moveAt(step) {
  return ['roll', 'hold', 'roll', 'pass'][step % 4];
}

module.exports = {kDice, kSeats, freshTable, roll, hold, pass, moveAt};
