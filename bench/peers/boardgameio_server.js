'use strict';
// boardgame.io's own server with the minimal dice room, for the side-by-side
// benchmark (bench/rooms.sh). Usage: node boardgameio_server.js PORT
const {Server} = require('boardgame.io/server');
const {DiceGame} = require('./boardgameio_game');

const port = Number(process.argv[2] || 8100);
const server = Server({games: [DiceGame], origins: [/.*/]});
server.run({port, callback: () => console.log(`boardgame.io on ${port}`)});
