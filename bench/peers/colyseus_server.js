'use strict';
// Colyseus's own server with the minimal dice room, for the side-by-side
// benchmark (bench/rooms.sh). Patches go out right after each move (not on
// Colyseus's 50 ms patch clock), its quickest way to answer a move.
// Usage: node colyseus_server.js PORT
const {Server, Room} = require('@colyseus/core');
const {WebSocketTransport} = require('@colyseus/ws-transport');
const {Schema, ArraySchema, defineTypes} = require('@colyseus/schema');
const rules = require('./dice_rules');

class DiceState extends Schema {
  constructor() {
    super();
    const fresh = rules.freshTable();
    this.dice = new ArraySchema(...fresh.dice);
    this.held = new ArraySchema(...fresh.held);
    this.totals = new ArraySchema(...fresh.totals);
    this.running = 0;
    this.current = 0;
  }
}
defineTypes(DiceState, {dice: ['uint8'], held: ['boolean'], totals: ['uint32'], running: 'uint32', current: 'uint8'});

class DiceRoom extends Room {
  onCreate() {
    this.maxClients = rules.kSeats;
    this.setState(new DiceState());
    this.setPatchRate(null);
    this.seats = new Map();
    const d6 = () => 1 + Math.floor(Math.random() * 6);
    const act = (name, apply) => this.onMessage(name, (client, message) => {
      if (this.seats.get(client.sessionId) !== this.state.current) return;  // not this seat's turn
      const table = {dice: [...this.state.dice], held: [...this.state.held], totals: [...this.state.totals],
                     running: this.state.running, current: this.state.current};
      apply(table, message);
      table.dice.forEach((v, i) => { this.state.dice[i] = v; });
      table.held.forEach((v, i) => { this.state.held[i] = v; });
      table.totals.forEach((v, i) => { this.state.totals[i] = v; });
      this.state.running = table.running;
      this.state.current = table.current;
      this.broadcastPatch();
    });
    act('roll', (table) => rules.roll(table, d6));
    act('hold', (table, die) => rules.hold(table, Number(die)));
    act('pass', (table) => rules.pass(table));
  }

  onJoin(client) {
    this.seats.set(client.sessionId, this.seats.size);
  }
}

const port = Number(process.argv[2] || 8200);
const server = new Server({transport: new WebSocketTransport()});
server.define('dice', DiceRoom);
server.listen(port).then(() => console.log(`Colyseus on ${port}`));
