#!/usr/bin/env bash
# Checks that the pages, the feed, the state webtally keeps and the console
# output come out byte for byte the same whatever the number of threads
# (WEBTALLY_THREADS 1, 2, 4 and one per processor), on the sample BBS of
# each layout, at its own size and large enough for the lists to be split
# between threads, and on any further BBS directories given.
#
#   bench/same_output.sh [BUILD_DIR] [BBS_DIR...]   # default build-release
#
# Each run starts from a fresh copy of the BBS and an empty state
# directory, at one fixed moment (faketime, Debian's faketime package), so
# that what differs can only come from the threads. The zone is central
# European time, written out so that no zone data is needed: the feed's
# offsets then change twice a year, and the hour the clock shows twice in
# autumn is among the moments read. Exits 1 at the first
# difference, naming the file.
set -euo pipefail

build=${1:-build-release}
shift || true
webtally=$(cd "$build" && pwd)/webtally
setup=$(cd "$build" && pwd)/webtally-setup
if ! command -v faketime >/dev/null 2>&1; then
  echo "faketime is not installed (Debian's faketime package): the runs need one fixed moment." >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

processors=$(nproc 2>/dev/null || echo 1)
thread_counts="1 2 4"
[ "$processors" -gt 4 ] && thread_counts="$thread_counts $processors"

boards=()
for layout in y2k 1.19 y2k-bbs; do
  "$setup" sample --today 2027-01-03 --layout "$layout" "$work/boards/$layout" >/dev/null
  "$setup" sample --today 2027-01-03 --layout "$layout" --users 70000 --bbses 30000 --callers 2000 \
    --days 2000 --nodes 64 --shown-callers 100 --shown-days 100 "$work/boards/$layout-large" >/dev/null
  boards+=("$work/boards/$layout" "$work/boards/$layout-large")
done
boards+=("$@")

# Runs every word that writes files, one after another as cron would, on a
# fresh copy of the BBS with `threads` threads; keeps what they wrote and
# said under $work/out/$threads.
run_all() {
  local board=$1 threads=$2 copy="$work/run/board" out="$work/out/$threads"
  rm -rf "$copy" "$out"
  mkdir -p "$out/state" "$work/run"
  cp -a "$board" "$copy"
  for word in all json top users bbslist lastcall nodelist history all; do
    (cd "$copy" && WEBTALLY_THREADS=$threads XDG_STATE_HOME="$out/state" TZ='CET-1CEST,M3.5.0,M10.5.0/3' \
      faketime '2027-01-03 12:00:00' "$webtally" "$word" >>"$out/console" 2>&1) || echo "status $?" >>"$out/console"
    # What each word left, as a later word may write the same files again.
    (cd "$copy" && echo "after $word:" && md5sum WWW/* && cd "$out" && md5sum state/*/*) >>"$out/sums"
  done
  cp -a "$copy/WWW" "$out/WWW"
}

failed=0
for board in "${boards[@]}"; do
  same=1
  for threads in $thread_counts; do
    run_all "$board" "$threads"
    [ "$threads" = 1 ] && continue
    if ! diff -r "$work/out/1" "$work/out/$threads" >"$work/diff" 2>&1; then
      echo "$(basename "$board"): $threads threads differ from one:" >&2
      head -n 20 "$work/diff" >&2
      same=0
      failed=1
    fi
  done
  [ "$same" = 1 ] || continue
  files=$(find "$work/out/1" -type f | wc -l)
  bytes=$(find "$work/out/1" -type f -exec cat {} + | wc -c)
  echo "$(basename "$board"): the same on $(echo "$thread_counts" | tr ' ' ',') threads ($files files, $bytes bytes)"
done
exit $failed
