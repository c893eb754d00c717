#!/usr/bin/env bash
# Measures webtally on a large sample BBS against the I/O floor of the same
# work, and its peak memory on a small and a large user file; then runs the
# micro-benchmarks of the per-record hot path when they were built.
#
#   bench/run.sh              full size (about 700 MB of BBS files)
#   CI=true bench/run.sh      a tenth of that, fewer repeats
#
# Environment: BUILD (default build-release), RUNS (repeats per command),
# BENCH_DIR (where the sample BBSes go; default $BUILD/bench-data).
#
# Exits 1 when peak memory misses its target (under 16 MB, and within 2 MB
# from 10,000 to the full number of users). The time ratios are reported
# against their target (2) but enforced only at full size and outside CI,
# where a loaded machine's timings say little; set ENFORCE_RATIO=1 or 0 to
# choose.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build-release}
BENCH_DIR=${BENCH_DIR:-$BUILD/bench-data}

if [ "${CI:-}" = "true" ]; then
  users=100000 callers=100000 days=10000 bbses=10000 nodes=255
  RUNS=${RUNS:-3}
  ENFORCE_RATIO=${ENFORCE_RATIO:-0}
  micro_args=(--benchmark_min_time=0.05)
else
  users=1000000 callers=1000000 days=100000 bbses=100000 nodes=255
  RUNS=${RUNS:-5}
  ENFORCE_RATIO=${ENFORCE_RATIO:-1}
  micro_args=()
fi
small_users=10000

bench_flag=OFF
if [ -f /usr/include/benchmark/benchmark.h ] || [ -f /usr/local/include/benchmark/benchmark.h ]; then
  bench_flag=ON
fi
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DWEBTALLY_TESTS=OFF -DWEBTALLY_BENCH=$bench_flag >/dev/null
cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
webtally=$(cd "$BUILD" && pwd)/webtally
setup=$(cd "$BUILD" && pwd)/webtally-setup

root=$(pwd)
rm -rf "$BENCH_DIR"
mkdir -p "$BENCH_DIR"
BENCH_DIR=$(cd "$BENCH_DIR" && pwd)
big="$BENCH_DIR/big"
small="$BENCH_DIR/small"
echo "Writing a sample BBS: $users users, $callers last callers (100 listed), $days days (100 listed),"
echo "$bbses BBS-list entries, $nodes nodes."
"$setup" sample --today 2026-12-01 --users "$users" --callers "$callers" --days "$days" --bbses "$bbses" \
  --nodes "$nodes" --shown-callers 100 --shown-days 100 "$big" >/dev/null
"$setup" sample --today 2026-12-01 --users "$small_users" --callers "$callers" --days "$days" --bbses "$bbses" \
  --nodes "$nodes" --shown-callers 100 --shown-days 100 "$small" >/dev/null

now_ns() { date +%s%N; }

# The median of the numbers given as arguments.
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }

# Runs "$@" RUNS times in the current directory; sets wall_ms (median) and
# rss_kb (largest peak resident set of the runs).
measure() {
  local times=() rss=0 start end r
  for ((i = 0; i < RUNS; i++)); do
    start=$(now_ns)
    /usr/bin/time -f %M -o "$BENCH_DIR/rss" "$@" >/dev/null
    end=$(now_ns)
    times+=($(((end - start) / 1000)))
    r=$(tail -n 1 "$BENCH_DIR/rss")
    [ "$r" -gt "$rss" ] && rss=$r
  done
  wall_ms=$(awk -v us="$(median "${times[@]}")" 'BEGIN {printf "%.1f", us / 1000}')
  rss_kb=$rss
}

# What each page word reads and writes, relative to the BBS directory.
inputs_of() {
  local common="webtally.cfg BBS/RENEGADE.DAT"
  case $1 in
    users) echo "$common BBS/DATA/USERS.DAT TEMPLATES/USERS.hta TEMPLATES/USERS.htt" ;;
    bbslist) echo "$common BBS/DATA/BBSLIST.DAT TEMPLATES/BBSLIST.hta TEMPLATES/BBSLIST.htt" ;;
    lastcall) echo "$common BBS/DATA/LASTON.DAT TEMPLATES/LASTCALL.hta TEMPLATES/LASTCALL.htt" ;;
    nodelist) echo "$common BBS/NODES/MULTNODE.DAT TEMPLATES/NODELIST.hta TEMPLATES/NODELIST.htt" ;;
    history) echo "$common BBS/DATA/HISTORY.DAT TEMPLATES/HISTORY.hta TEMPLATES/HISTORY.htt" ;;
    all) for w in users bbslist lastcall nodelist history; do inputs_of $w; done | tr ' ' '\n' | sort -u | tr '\n' ' ' ;;
  esac
}
pages_of() {
  case $1 in
    users) echo WWW/USERS.htm ;;
    bbslist) echo WWW/BBSLIST.htm ;;
    lastcall) echo WWW/LASTCALL.htm ;;
    nodelist) echo WWW/NODELIST.htm ;;
    history) echo WWW/HISTORY.htm ;;
    all) echo WWW/USERS.htm WWW/BBSLIST.htm WWW/LASTCALL.htm WWW/NODELIST.htm WWW/HISTORY.htm ;;
  esac
}

# The floor: cat reads the same files and writes the same page bytes into
# a new file, which is then flushed to disk as webtally flushes each page
# before putting it in place.
floor_script() {
  local script="cat $(inputs_of "$1") >/dev/null" n=0 page
  for page in $(pages_of "$1"); do
    script="$script; cat $page > floor/$n.htm; sync floor/$n.htm"
    n=$((n + 1))
  done
  echo "$script"
}

cd "$big"
mkdir -p floor
"$webtally" all >/dev/null  # warms the page cache and makes the pages the floor copies
failed=0
table="| page | webtally (ms) | floor (ms) | ratio | peak memory (KB) | page bytes |
|---|---:|---:|---:|---:|---:|"
for word in users bbslist lastcall nodelist history all; do
  measure "$webtally" "$word"
  ours=$wall_ms ours_rss=$rss_kb
  measure sh -c "$(floor_script "$word")"
  floor=$wall_ms
  bytes=$(cat $(pages_of "$word") | wc -c)
  ratio=$(awk -v a="$ours" -v b="$floor" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')
  mark=""
  if awk -v r="$ratio" 'BEGIN {exit !(r > 2)}'; then
    mark=" (over 2)"
    [ "$ENFORCE_RATIO" = 1 ] && failed=1
  fi
  if [ "$ours_rss" -ge 16384 ]; then
    mark="$mark (memory over 16 MB)"
    failed=1
  fi
  table="$table
| $word | $ours | $floor | $ratio$mark | $ours_rss | $bytes |"
done
rm -rf floor

cd "$root"
( cd "$small" && "$webtally" users >/dev/null && measure "$webtally" users && echo "$rss_kb" >"$BENCH_DIR/small_rss" )
small_rss=$(cat "$BENCH_DIR/small_rss")
( cd "$big" && measure "$webtally" users && echo "$rss_kb" >"$BENCH_DIR/big_rss" )
big_rss=$(cat "$BENCH_DIR/big_rss")
growth=$((big_rss - small_rss))
memory="Peak memory of \"webtally users\": $small_rss KB at $small_users users, $big_rss KB at $users users."
if [ "${growth#-}" -gt 2048 ]; then
  memory="$memory Grows by $growth KB: over 2 MB."
  failed=1
fi

echo
echo "Median of $RUNS runs on $(nproc) cores, $(uname -sm):"
echo
echo "$table"
echo
echo "$memory"

if [ "$bench_flag" = ON ]; then
  echo
  echo "Per-record hot path:"
  "$BUILD/bench/webtally_hot_path_bench" "${micro_args[@]}"
else
  echo
  echo "Google Benchmark is not installed (libbenchmark-dev); the per-record micro-benchmarks were skipped."
fi

rm -rf "$BENCH_DIR"
exit $failed
