'use strict';
// The minimal dice room as a boardgame.io game, for its server and its clients.
const {INVALID_MOVE} = require('boardgame.io/core');
const rules = require('./dice_rules');

const DiceGame = {
  name: 'dice',
  minPlayers: rules.kSeats,
  maxPlayers: rules.kSeats,
  setup: () => rules.freshTable(),
  moves: {
    roll: ({G, random}) => { rules.roll(G, () => random.D6()); },
    hold: ({G}, die) => {
      if (typeof die !== 'number') return INVALID_MOVE;
      rules.hold(G, die);
    },
    pass: ({G, events}) => {
      rules.pass(G);
      events.endTurn();
    },
  },
};

module.exports = {DiceGame};
