#!/usr/bin/env bash
# Measures webtally on a large sample BBS against the I/O floor of the same
# work, and its peak memory on a small and a large user file; counts the
# instructions each page spends per listed row with callgrind (when valgrind
# is installed); then runs the micro-benchmarks of the per-record hot path
# when they were built.
#
#   bench/run.sh              full size (about 700 MB of BBS files)
#   CI=true bench/run.sh      a tenth of that, fewer repeats
#
# The instruction counts use two small sample BBSes (2,000 and 22,000 users)
# at either size and take a few seconds.
#
# Environment: BUILD (default build-release), RUNS (repeats per command),
# BENCH_DIR (where the sample BBSes go; default $BUILD/bench-data),
# INSTR_BUDGET_USERS, INSTR_BUDGET_BBSLIST, INSTR_BUDGET_LASTCALL,
# INSTR_BUDGET_NODELIST, INSTR_BUDGET_HISTORY (most instructions per listed
# row of that page; unset: only reported).
#
# Exits 1 when peak memory misses its target (under 32 MB at any number of
# threads, and on one thread within 2 MB from 10,000 to the full number of
# users), or when a page's instructions
# per row exceed its INSTR_BUDGET_* (or one is set and valgrind is
# missing). The time ratios are reported against their target (2) but
# enforced only at full size and outside CI, where a loaded machine's
# timings say little; set ENFORCE_RATIO=1 or 0 to choose.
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

# The instruction budgets are checked before anything is measured.
for word in users bbslist lastcall nodelist history; do
  budget_var=INSTR_BUDGET_${word^^}
  budget=${!budget_var:-}
  [ -z "$budget" ] && continue
  if ! [[ $budget =~ ^[0-9]+$ ]]; then
    echo "$budget_var must be a whole number of instructions per row, not '$budget'." >&2
    exit 1
  fi
  if ! command -v valgrind >/dev/null 2>&1; then
    echo "$budget_var is set, but valgrind is not installed (Debian's valgrind package) to count instructions." >&2
    exit 1
  fi
done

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
# rss_kb (largest peak resident set of the runs). The files named in FRESH
# are removed before each run (untimed), so that each run writes them anew
# rather than finding them unchanged and leaving them alone.
measure() {
  local times=() rss=0 start end r
  for ((i = 0; i < RUNS; i++)); do
    # shellcheck disable=SC2086
    [ -n "${FRESH:-}" ] && rm -f $FRESH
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
    top|top-month-start) echo "$common BBS/DATA/USERS.DAT TEMPLATES/TOP.hta TEMPLATES/TOP.htt $BENCH_DIR/state/webtally/month-*.dat" ;;
    all|unchanged) for w in users bbslist lastcall nodelist history top; do inputs_of $w; done | tr ' ' '\n' | sort -u | tr '\n' ' ' ;;
    json) echo "$common BBS/DATA/USERS.DAT BBS/DATA/BBSLIST.DAT BBS/DATA/LASTON.DAT BBS/NODES/MULTNODE.DAT BBS/DATA/HISTORY.DAT" ;;
  esac
}
pages_of() {
  case $1 in
    users) echo WWW/USERS.htm ;;
    bbslist) echo WWW/BBSLIST.htm ;;
    lastcall) echo WWW/LASTCALL.htm ;;
    nodelist) echo WWW/NODELIST.htm ;;
    history) echo WWW/HISTORY.htm ;;
    top) echo WWW/TOP.htm ;;
    # The month's first run writes the month's counters in the state directory.
    top-month-start) echo WWW/TOP.htm "$BENCH_DIR"/state/webtally/month-*.dat ;;
    all|unchanged) echo WWW/USERS.htm WWW/BBSLIST.htm WWW/LASTCALL.htm WWW/NODELIST.htm WWW/HISTORY.htm WWW/TOP.htm ;;
    json) echo WWW/board.json WWW/users.json ;;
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
# The state webtally keeps (the month's counters of the top lists) goes with
# the benchmark's files.
export XDG_STATE_HOME="$BENCH_DIR/state"
mkdir -p floor
# Warms the page cache and makes the pages and files the floor copies.
"$webtally" all >/dev/null
"$webtally" json >/dev/null
failed=0
declare -A floors
table="| page | webtally (ms) | floor (ms) | ratio | peak memory (KB) | page bytes |
|---|---:|---:|---:|---:|---:|"
# Each word writes its pages anew; "unchanged" is "all" where every page
# is already there as it comes out, and is compared and left alone.
# The top lists rank the users in one pass, both at the month's first run
# (which writes the month's counters too) and later in the month; each
# costs at most 1.3 times the user list. Their floor (reading USERS.DAT,
# writing a small page) leaves out the ranking, so their bound is the user
# list's time rather than twice the floor, which is still shown.
for word in users bbslist lastcall nodelist history top top-month-start all json unchanged; do
  if [ "$word" = unchanged ]; then
    FRESH="" measure "$webtally" all
  else
    FRESH="$(pages_of "$word")" measure "$webtally" "${word%-month-start}"
  fi
  ours=$wall_ms ours_rss=$rss_kb
  [ "$word" = users ] && users_ms=$wall_ms
  measure sh -c "$(floor_script "$word")"
  floor=$wall_ms
  floors[$word]=$floor
  bytes=$(cat $(pages_of "$word") | wc -c)
  ratio=$(awk -v a="$ours" -v b="$floor" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')
  mark=""
  if [ "${word%-month-start}" != top ] && awk -v r="$ratio" 'BEGIN {exit !(r > 2)}'; then
    mark=" (over 2)"
    [ "$ENFORCE_RATIO" = 1 ] && failed=1
  fi
  if [ "${word%-month-start}" = top ] && awk -v a="$ours" -v b="$users_ms" 'BEGIN {exit !(a > 1.3 * b)}'; then
    mark="$mark (over 1.3 times users)"
    [ "$ENFORCE_RATIO" = 1 ] && failed=1
  fi
  if [ "$ours_rss" -ge 32768 ]; then
    mark="$mark (memory over 32 MB)"
    failed=1
  fi
  table="$table
| $word | $ours | $floor | $ratio$mark | $ours_rss | $bytes |"
done
rm -rf floor

# The large lists on 1, 2, 4 and every processor's thread (WEBTALLY_THREADS),
# against the floors above.
processors=$(nproc 2>/dev/null || echo 1)
thread_counts="1 2 4"
[ "$processors" -gt 4 ] && thread_counts="$thread_counts $processors"
threads_table="| page | threads | webtally (ms) | floor (ms) | ratio | peak memory (KB) |
|---|---:|---:|---:|---:|---:|"
for word in users bbslist all json; do
  for threads in $thread_counts; do
    WEBTALLY_THREADS=$threads FRESH="$(pages_of "$word")" measure "$webtally" "$word"
    ratio=$(awk -v a="$wall_ms" -v b="${floors[$word]}" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')
    mark=""
    if [ "$rss_kb" -ge 32768 ]; then
      mark=" (memory over 32 MB)"
      failed=1
    fi
    threads_table="$threads_table
| $word | $threads | $wall_ms | ${floors[$word]} | $ratio | $rss_kb$mark |"
  done
done

cd "$root"
# On one thread from here on, so that both sizes have the same threads
# (memory must not grow with the size of the board) and the instructions
# counted are those of the one-thread path.
export WEBTALLY_THREADS=1
( cd "$small" && "$webtally" users >/dev/null && measure "$webtally" users && echo "$rss_kb" >"$BENCH_DIR/small_rss" )
small_rss=$(cat "$BENCH_DIR/small_rss")
( cd "$big" && measure "$webtally" users && echo "$rss_kb" >"$BENCH_DIR/big_rss" )
big_rss=$(cat "$BENCH_DIR/big_rss")
growth=$((big_rss - small_rss))
memory="Peak memory of \"webtally users\" on one thread: $small_rss KB at $small_users users, $big_rss KB at $users users."
if [ "${growth#-}" -gt 2048 ]; then
  memory="$memory Grows by $growth KB: over 2 MB."
  failed=1
fi
# users.json lists every user too, in one pass like the page.
( cd "$small" && "$webtally" json >/dev/null && FRESH="WWW/board.json WWW/users.json" measure "$webtally" json &&
  echo "$rss_kb" >"$BENCH_DIR/small_rss" )
small_rss=$(cat "$BENCH_DIR/small_rss")
( cd "$big" && FRESH="WWW/board.json WWW/users.json" measure "$webtally" json && echo "$rss_kb" >"$BENCH_DIR/big_rss" )
big_rss=$(cat "$BENCH_DIR/big_rss")
growth=$((big_rss - small_rss))
memory="$memory
Peak memory of \"webtally json\" on one thread: $small_rss KB at $small_users users, $big_rss KB at $users users."
if [ "${growth#-}" -gt 2048 ]; then
  memory="$memory Grows by $growth KB: over 2 MB."
  failed=1
fi

# Instructions per listed row of each page, counted by callgrind, which
# unlike a clock gives nearly the same count run after run. Each page word
# runs on two sample BBSes that differ only in how many rows that page
# lists; the difference in instructions over the difference in listed rows
# leaves out what every run costs whatever its size (start-up, settings,
# templates, header and footer). The rows are counted on the pages
# themselves, as deleted users, hidden callers and invisible nodes are not
# listed.
instr_common=(--today 2026-12-01 --callers 1000 --days 1000)
instr_fewer=(--users 2000 --bbses 2000 --nodes 55 --shown-callers 10 --shown-days 10)
instr_more=(--users 22000 --bbses 22000 --nodes 255 --shown-callers 100 --shown-days 100)

# A string that the page word's row template holds once and that only a row
# can put on the page: it starts with "<", which no value holds.
row_marker() {
  case $1 in
    users) echo '<td data-label="Location">' ;;
    bbslist) echo '<article class="bbs">' ;;
    lastcall) echo '<td class="n" data-label="Call">' ;;
    nodelist) echo '<td class="num" data-label="Node">' ;;
    history) echo '<td class="date">' ;;
  esac
}
# How often the fixed string $2 occurs in the file $1.
occurrences() { { grep -oF -- "$2" "$1" || true; } | wc -l; }

# Runs "webtally $2" under callgrind in the BBS directory $1; sets instr
# (instructions executed) and rows (rows listed on the page).
count_instructions() {
  local page out="$BENCH_DIR/callgrind.out"
  page=$(pages_of "$2")
  ( cd "$1" && valgrind --tool=callgrind --callgrind-out-file="$out" --log-file="$out.log" "$webtally" "$2" >/dev/null )
  instr=$(awk '$1 == "summary:" {print $2}' "$out")
  if [ -z "$instr" ]; then
    echo "No instruction count in $out for \"webtally $2\"." >&2
    exit 1
  fi
  rows=$(occurrences "$1/$page" "$(row_marker "$2")")
  rm -f "$out" "$out.log"
}

instructions=""
if command -v valgrind >/dev/null 2>&1; then
  instructions="| page | rows listed | instructions | instructions per row | page bytes per row |
|---|---:|---:|---:|---:|"
  # The files of Renegade Y2K, then those of 1.19 to 1.40 (the budgets are
  # for the first).
  for layout in y2k 1.19; do
    "$setup" sample --layout "$layout" "${instr_common[@]}" "${instr_fewer[@]}" "$BENCH_DIR/fewer" >/dev/null
    "$setup" sample --layout "$layout" "${instr_common[@]}" "${instr_more[@]}" "$BENCH_DIR/more" >/dev/null
    for word in users bbslist lastcall nodelist history; do
      marker=$(row_marker "$word")
      template="$BENCH_DIR/more/TEMPLATES/$(basename "$(pages_of "$word")" .htm).htt"
      if [ "$(occurrences "$template" "$marker")" -ne 1 ]; then
        echo "$template does not hold '$marker' exactly once; rows of \"$word\" cannot be counted." >&2
        exit 1
      fi
      count_instructions "$BENCH_DIR/fewer" "$word"
      instr_fewer_run=$instr rows_fewer=$rows
      bytes_fewer=$(wc -c <"$BENCH_DIR/fewer/$(pages_of "$word")")
      count_instructions "$BENCH_DIR/more" "$word"
      instr_more_run=$instr rows_more=$rows
      bytes_more=$(wc -c <"$BENCH_DIR/more/$(pages_of "$word")")
      if [ "$rows_more" -le "$rows_fewer" ]; then
        echo "\"webtally $word\" listed $rows_fewer rows on the smaller sample and $rows_more on the larger." >&2
        exit 1
      fi
      per_row=$(awk -v a="$instr_fewer_run" -v b="$instr_more_run" -v r="$((rows_more - rows_fewer))" \
        'BEGIN {printf "%.0f", (b - a) / r}')
      bytes_per_row=$(awk -v a="$bytes_fewer" -v b="$bytes_more" -v r="$((rows_more - rows_fewer))" \
        'BEGIN {printf "%.0f", (b - a) / r}')
      mark=""
      budget_var=INSTR_BUDGET_${word^^}
      budget=${!budget_var:-}
      label=$word
      if [ "$layout" != y2k ]; then
        label="$word ($layout)"
        budget=""
      fi
      if [ -n "$budget" ]; then
        if [ "$per_row" -gt "$budget" ]; then
          mark=" (over $budget)"
          failed=1
        else
          mark=" (within $budget)"
        fi
      fi
      instructions="$instructions
  | $label | $rows_fewer → $rows_more | $instr_fewer_run → $instr_more_run | $per_row$mark | $bytes_per_row |"
    done
    rm -rf "$BENCH_DIR/fewer" "$BENCH_DIR/more"
  done
fi

echo
echo "Median of $RUNS runs on $(nproc) cores, $(uname -sm):"
echo
echo "$table"
echo
echo "On 1, 2, 4 and every processor's thread:"
echo
echo "$threads_table"
echo
echo "$memory"
echo
if [ -n "$instructions" ]; then
  echo "Instructions per listed row (callgrind; difference between two sample BBSes over the difference in rows):"
  echo
  echo "$instructions"
else
  echo "valgrind is not installed (Debian's valgrind package); the instructions per row were skipped."
fi

# The same bytes whatever the number of threads: the samples of each
# layout and this large BBS (faketime, Debian's faketime package, gives
# every run the same moment).
echo
if command -v faketime >/dev/null 2>&1; then
  echo "Pages, feed, kept state and console output on 1, 2, 4 and every processor's thread:"
  bash bench/same_output.sh "$BUILD" "$big" || failed=1
else
  echo "faketime is not installed (Debian's faketime package); the comparison across threads was skipped."
fi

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
