#!/usr/bin/env bash
# A site of several kazoot-server processes sharing one Redis (--redis):
#
#   1. how the moves a second grow with 1, 2 and 4 processes (each on a core
#      of its own), ROOMS_PER_PROCESS rooms each moving every PACE_MS
#      (KAZOOT_BENCH_PACE_MS, default 25: 40 keys a second, under a device's
#      rate limit), and what each move costs its process;
#   2. what a kept move costs Redis: the store's round trips a move, from
#      Redis's own count of its calls over a run of rolls and passes at a
#      person's pace;
#   3. how many such moves one Redis holds: redis-benchmark running the
#      store's own save script on a saved game of a real room's size;
#   4. failover: SIGKILL to the process that runs a room, until its device
#      is welcomed back by the other process, KILLS times.
#
#   bench/site.sh BUILD_DIR [ROOMS_PER_PROCESS] [SECONDS] [KILLS]   e.g. bench/site.sh build/dev 200 10 20
#
# Prints a line of JSON for each figure and the tables docs/scaling.md
# quotes. Redis runs on core 1, the servers on cores 2-5, the load on the
# cores after them (KAZOOT_BENCH_LOAD_CORES).
set -euo pipefail
build=$(realpath "${1:?usage: bench/site.sh BUILD_DIR [ROOMS_PER_PROCESS] [SECONDS] [KILLS]}")
per=${2:-200}
seconds=${3:-10}
kills=${4:-20}
here=$(cd "$(dirname "$0")" && pwd)
peers="$here/peers"
load_cores=${KAZOOT_BENCH_LOAD_CORES:-6-13}
workers=${KAZOOT_BENCH_WORKERS:-8}
pace=${KAZOOT_BENCH_PACE_MS:-25}
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true

if [ ! -d "$peers/node_modules/ws" ]; then
    (cd "$peers" && npm ci --no-audit --no-fund --loglevel=error)
fi

tmp=$(mktemp -d)
pids=()
stop_all() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    pids=()
}
trap 'stop_all; rm -rf "$tmp"' EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_port() {
    for _ in $(seq 1 100); do
        if (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; then return 0; fi
        sleep 0.1
    done
    echo "bench/site.sh: nothing answers on port $1" >&2
    return 1
}

redis_port=$(free_port)
start_redis() {
    taskset -c 1 redis-server --port "$redis_port" --bind 127.0.0.1 --dir "$tmp" --save "" --appendonly yes \
        --appendfsync everysec --logfile "$tmp/redis.log" &
    pids+=($!)
    wait_port "$redis_port"
}
redis() { redis-cli -p "$redis_port" "$@"; }

# Start process N (1-based) of the site on core 1+N; its port in ports[N].
declare -A ports server_pid
start_server() {
    local n=$1 port
    port=$(free_port)
    ports[$n]=$port
    taskset -c $((1 + n)) "$build/kazoot-server" --listen "127.0.0.1:$port" --redis "redis://127.0.0.1:$redis_port" \
        --state "$tmp/state$n" >"$tmp/server$n.log" 2>&1 &
    server_pid[$n]=$!
    pids+=($!)
    wait_port "$port"
}

results="$tmp/results.jsonl"
echo "== moves a second of 1, 2 and 4 processes ($per rooms each, a key every $pace ms a room)"
for count in 1 2 4; do
    start_redis
    urls="" pidlist=""
    for n in $(seq 1 "$count"); do
        start_server "$n"
        urls="$urls${urls:+,}http://127.0.0.1:${ports[$n]}"
        pidlist="$pidlist${pidlist:+,}${server_pid[$n]}"
    done
    taskset -c "$load_cores" node "$peers/load.js" --kind kazoot --url "$urls" --rooms $((per * count)) \
        --pace-ms "$pace" --deflate off --seconds "$seconds" --workers "$workers" --pid "$pidlist" |
        python3 -c "import json,sys; r=json.loads(sys.stdin.read()); r['processes']=$count; print(json.dumps(r))" |
        tee -a "$results"
    stop_all
    rm -rf "$tmp"/state* "$tmp"/appendonly*
done

echo "== what a kept move costs Redis (rolls and passes at a person's pace)"
start_redis
start_server 1
calls() { redis info commandstats | sed -n "s/^cmdstat_$1:calls=\([0-9]*\),.*/\1/p"; }
before=$(( $(calls evalsha) + $(calls set) ))  # what a room's runner sends while it plays: saves and its heartbeat
taskset -c "$load_cores" node "$peers/load.js" --kind kazoot --url "http://127.0.0.1:${ports[1]}" --rooms "$per" \
    --moves plays --seconds "$seconds" --workers "$workers" --pid "${server_pid[1]}" >"$tmp/plays.json"
after=$(( $(calls evalsha) + $(calls set) ))  # what a room's runner sends while it plays: saves and its heartbeat
saved=$(redis --scan --pattern 'kazoot:{*}:room' | sed -n 1p)
saved_bytes=$(redis hget "$saved" saved | wc -c)
python3 - "$tmp/plays.json" "$before" "$after" "$seconds" "$saved_bytes" <<'EOF' | tee -a "$results"
import json, sys
r = json.load(open(sys.argv[1]))
commands = int(sys.argv[3]) - int(sys.argv[2])
heartbeats = float(sys.argv[4])  # one a second for the one process, over the window and a little more
moves = r["moves"]
print(json.dumps({"figure": "redis round trips a kept move", "moves": moves, "roundTrips": commands,
                  "roundTripsPerMove": round((commands - heartbeats) / moves, 3) if moves else None,
                  "savedGameBytes": int(sys.argv[5]), "p99Ms": r["p99Ms"], "cpuUsPerMove": r["cpuUsPerMove"]}))
EOF
# The store's save script, as a room's runner calls it, against one Redis.
sha=$(redis script load "if redis.call('HGET', KEYS[1], 'runner') ~= ARGV[1] then return 0 end redis.call('HSET', KEYS[1], 'watch', ARGV[2], 'members', ARGV[3], 'saved', ARGV[4], 'emptySince', ARGV[5]) redis.call('PEXPIRE', KEYS[1], ARGV[6]) return 1")
redis hset 'kazoot:{bench}:room' runner bench >/dev/null
game=$(head -c "$saved_bytes" /dev/zero | tr '\0' 'x')
ops=$(taskset -c "$load_cores" redis-benchmark -p "$redis_port" -c 50 -n 200000 -q \
    evalsha "$sha" 1 'kazoot:{bench}:room' bench watchcodewatchcodewatchcode 'digest -1 1;' "$game" 0 90000000 |
    sed -n 's/.* \([0-9.]*\) requests per second.*/\1/p')
echo "{\"figure\": \"saves a second one Redis holds\", \"savesPerSecond\": ${ops:-null}, \"savedGameBytes\": $saved_bytes}" |
    tee -a "$results"
stop_all

echo "== failover: SIGKILL to the room's process, until its device is welcomed back ($kills kills)"
start_redis
taskset -c 2-5 node "$peers/failover.js" "$kills" "$build/kazoot-server" "redis://127.0.0.1:$redis_port" "$tmp" |
    tee -a "$results"
stop_all

python3 - "$results" <<'EOF'
import json, sys
rows = [json.loads(line) for line in open(sys.argv[1]) if line.startswith("{")]
scale = [r for r in rows if "processes" in r]
print()
print("| processes | rooms | moves/s | growth | p50 ms | p99 ms | server CPU a move |")
print("|---|---|---|---|---|---|---|")
for r in scale:
    growth = r["movesPerSecond"] / scale[0]["movesPerSecond"]
    print(f"| {r['processes']} | {r['rooms']} | {r['movesPerSecond']} | {growth:.2f}x | {r['p50Ms']} | {r['p99Ms']} | {r['cpuUsPerMove']} µs |")
for r in rows:
    if "figure" in r:
        print(json.dumps(r))
EOF
