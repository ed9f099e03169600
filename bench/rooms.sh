#!/usr/bin/env bash
# The room benchmark: kazoot-server, boardgame.io and Colyseus (each with a
# minimal dice room of its own kind, bench/peers) and a bare Beast echo
# server, in one run under the same load: ROOMS rooms of four devices, one
# move a room a second. Each server runs on one core of its own (taskset),
# the load generator (bench/peers/load.js) on others. Prints one line of
# JSON a server and a table. A room's memory is the server's RSS with the
# rooms open less its RSS before the first device came; a message is one
# WebSocket message in or out: a move is one in (the key) and four out (the
# screen or state to each device), an echo one in and one out.
#
#   bench/rooms.sh BUILD_DIR [ROOMS] [SECONDS]      e.g. bench/rooms.sh build/dev 1000 20
#
# The peers come from the npm registry (bench/peers/package.json, installed
# into bench/peers/node_modules on the first run); they are measured, never
# shipped. KAZOOT_BENCH_KINDS="kazoot echo" runs only those.
set -euo pipefail
build=$(realpath "${1:?usage: bench/rooms.sh BUILD_DIR [ROOMS] [SECONDS]}")
rooms=${2:-1000}
seconds=${3:-20}
kinds=${KAZOOT_BENCH_KINDS:-kazoot bgio colyseus echo}
here=$(cd "$(dirname "$0")" && pwd)
peers="$here/peers"
server_core=${KAZOOT_BENCH_SERVER_CORE:-2}
load_cores=${KAZOOT_BENCH_LOAD_CORES:-3-6}
workers=${KAZOOT_BENCH_WORKERS:-4}

if [ ! -d "$peers/node_modules/ws" ]; then
    (cd "$peers" && npm ci --no-audit --no-fund --loglevel=error)
fi

tmp=$(mktemp -d)
pid=""
stop() { if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi; pid=""; }
trap 'stop; rm -rf "$tmp"' EXIT

# A free TCP port on the loopback.
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# Start one server on its own core; wait until its port answers.
start() {
    local port=$1; shift
    taskset -c "$server_core" "$@" >"$tmp/server.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 100); do
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then return 0; fi
        sleep 0.1
    done
    echo "bench/rooms.sh: the server did not answer on $port:" >&2
    cat "$tmp/server.log" >&2
    return 1
}

results="$tmp/results.jsonl"
for kind in $kinds; do
    port=$(free_port)
    case $kind in
        kazoot) start "$port" "$build/kazoot-server" --listen "127.0.0.1:$port" --state "$tmp/state" ;;
        bgio) start "$port" node "$peers/boardgameio_server.js" "$port" ;;
        colyseus) start "$port" node "$peers/colyseus_server.js" "$port" ;;
        echo) start "$port" "$build/bench/echo_server" "$port" ;;
        *) echo "bench/rooms.sh: no server of kind $kind" >&2; exit 2 ;;
    esac
    sleep 2  # settled: the servers prepare what they need at start
    idle_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    taskset -c "$load_cores" node "$peers/load.js" --kind "$kind" --url "http://127.0.0.1:$port" \
        --rooms "$rooms" --seconds "$seconds" --workers "$workers" --pid "$pid" |
        python3 -c 'import json, sys; r = json.loads(sys.stdin.read()); r["idleRssKb"] = int(sys.argv[1]); print(json.dumps(r))' \
            "$idle_kb" | tee -a "$results"
    stop
done

python3 - "$results" <<'EOF'
import json, sys
rows = [json.loads(line) for line in open(sys.argv[1])]
print()
print("| server | rooms | moves/s | p50 ms | p99 ms | server CPU a move | CPU a message | rooms per core | "
      "server memory (idle) | KB a room | bytes a move a device |")
print("|---|---|---|---|---|---|---|---|---|---|---|")
for r in rows:
    messages = 2 if r['kind'] == 'echo' else 5
    per_message = f"{r['cpuUsPerMove'] / messages:.1f} µs" if r['cpuUsPerMove'] else "-"
    per_room = (r['serverRssKb'] - r['idleRssKb']) / r['rooms'] if r['rooms'] else 0
    print(f"| {r['kind']} | {r['rooms']} | {r['moves'] / r['seconds']:.0f} | {r['p50Ms']} | {r['p99Ms']} | "
          f"{r['cpuUsPerMove']} µs | {per_message} | {r['roomsPerCore']} | "
          f"{r['serverRssKb'] / 1024:.1f} MB ({r['idleRssKb'] / 1024:.1f}) | {per_room:.0f} | {r['bytesPerMovePerDevice']} |")
EOF
