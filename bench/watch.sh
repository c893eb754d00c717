#!/usr/bin/env bash
# The watcher's costs (see README.md here): its processor time over a quiet
# minute, by notices and by polling every 5 s, and the time from a record
# added to LASTON.DAT to the last callers' page that lists it. With --hour,
# also an hour of a board (logons, logoffs and a midnight) run sixty times
# as fast under faketime (Debian's faketime package), and the watcher's log
# of it.
#   bench/watch.sh [BUILD_DIR] [--hour]
set -euo pipefail

build=${1:-build-release}
hour=${2:-}
if [ ! -x "$build/webtally" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DWEBTALLY_TESTS=OFF >/dev/null
  cmake --build "$build" -j "${JOBS:-4}" >/dev/null
fi
webtally=$(cd "$build" && pwd)/webtally
setup=$(cd "$build" && pwd)/webtally-setup
work=$(mktemp -d)
watcher=
trap '[ -n "$watcher" ] && kill "$watcher" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_STATE_HOME=$work/state TZ=UTC0

# Appends a call of `name` to LASTON.DAT of board $1 (records of 128 bytes:
# node, then the caller's name as a length-prefixed text).
add_call() {
  python3 - "$1/BBS/DATA/LASTON.DAT" "$2" <<'PY'
import sys
record = bytearray(128)
name = sys.argv[2].encode()
record[0] = 1
record[1] = len(name)
record[2:2 + len(name)] = name
with open(sys.argv[1], "ab") as f:
    f.write(record)
PY
}

# Puts `name` on node 1 of board $1 (empty: the node is free again).
set_node() {
  python3 - "$1/BBS/NODES/MULTNODE.DAT" "$2" <<'PY'
import sys
path, name = sys.argv[1], sys.argv[2].encode()
data = bytearray(open(path, "rb").read())
record = bytearray(198)
if name:
    record[0] = 7
    record[2] = len(name)
    record[3:3 + len(name)] = name
data[0:198] = record
open(path, "wb").write(data)
PY
}

# Processor time (user + system) of process $1 so far, in milliseconds.
cpu_ms() {
  awk -v tick="$(getconf CLK_TCK)" '{ print int(($14 + $15) * 1000 / tick) }' "/proc/$1/stat"
}

start_watcher() {  # board, log, options...
  local board=$1 log=$2
  shift 2
  (cd "$board" && exec "$webtally" watch "$@" >"$log" 2>&1) &
  watcher=$!
  until grep -q "files and directories" "$log" 2>/dev/null; do sleep 0.05; done
}

stop_watcher() {
  kill -TERM "$watcher"
  wait "$watcher" || true
  watcher=
}

"$setup" sample "$work/board" >/dev/null

for mode in notices poll; do
  options=()
  [ "$mode" = poll ] && options=(--poll 5)
  start_watcher "$work/board" "$work/idle-$mode.log" "${options[@]}"
  before=$(cpu_ms "$watcher")
  sleep 60
  after=$(cpu_ms "$watcher")
  echo "idle minute, $mode: $((after - before)) ms of processor time ($(sed -n 's/.* \(watching\|polling\)/\1/p' "$work/idle-$mode.log" | head -1))"
  stop_watcher
done

start_watcher "$work/board" "$work/latency.log"
latencies=()
for i in $(seq 1 10); do
  name="Bench Caller $i"
  sleep 3
  t0=$(date +%s%N)
  add_call "$work/board" "BENCH CALLER $i"
  until grep -q "$name" "$work/board/WWW/LASTCALL.htm"; do sleep 0.005; done
  latencies+=($(( ($(date +%s%N) - t0) / 1000000 )))
done
stop_watcher
sorted=$(printf '%s\n' "${latencies[@]}" | sort -n)
echo "LASTON.DAT to LASTCALL.htm over 10 logons: median $(echo "$sorted" | sed -n 5p) ms, fastest $(echo "$sorted" | head -1) ms, slowest $(echo "$sorted" | tail -1) ms"

[ "$hour" = --hour ] || exit 0
command -v faketime >/dev/null || { echo "no faketime: the hour is left out" >&2; exit 0; }
"$setup" sample --force "$work/hour" >/dev/null
# 23:30 to 00:30, sixty times as fast: a simulated minute is a second.
(cd "$work/hour" && exec faketime -f "@2027-01-03 23:30:00 x60" "$webtally" watch >"$work/hour.log" 2>&1) &
watcher=$!
until grep -q "files and directories" "$work/hour.log" 2>/dev/null; do sleep 0.05; done
callers=(ACE "DARK STAR" MOONDOG NIGHTHAWK "ZERO COOL" JACKKNIFE)
for minute in $(seq 1 60); do
  case $((minute % 10)) in
    2) set_node "$work/hour" "${callers[$((minute / 10))]}" ;;
    7) set_node "$work/hour" ""; add_call "$work/hour" "${callers[$((minute / 10))]}" ;;
  esac
  sleep 1
done
# faketime runs the watcher as its child: that one is asked to end.
child=$(pgrep -P "$watcher" || true)
[ -n "$child" ] && kill -TERM "$child"
wait "$watcher" || true
watcher=
sed -n '/first build/,$p' "$work/hour.log"
