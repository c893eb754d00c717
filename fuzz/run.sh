#!/usr/bin/env bash
# Usage: fuzz/run.sh SECONDS
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer) into $BUILD (default build-fuzz), makes the seed inputs from
# the sample BBS, runs every target for SECONDS seconds and prints one line
# per target. Exits non-zero when a target found a crash, leak, timeout or
# memory blow-up; its input is kept under $BUILD/fuzz-findings/TARGET/.
#
# Environment: BUILD (build directory), JOBS (targets run at once; default
# the number of cores, at most one per target), TIMEOUT (seconds one input
# may take, default 10), RSS_LIMIT_MB (default 2048).
set -euo pipefail

if [ "$#" -ne 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]] || [ "$1" -eq 0 ]; then
  echo "usage: $0 SECONDS" >&2
  exit 2
fi
seconds=$1
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-fuzz}
case "$build" in /*) ;; *) build=$PWD/$build ;; esac
timeout=${TIMEOUT:-10}
rss_limit=${RSS_LIMIT_MB:-2048}
targets=(page colour_text ansi key_decoder dos_path text_numbers)
cores=$(nproc 2>/dev/null || echo 2)
jobs=${JOBS:-$cores}
[ "$jobs" -gt "${#targets[@]}" ] && jobs=${#targets[@]}
[ "$jobs" -lt 1 ] && jobs=1

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz/run.sh needs clang++ and libFuzzer: apt-get install clang libclang-rt-N-dev (N: the version of clang; 14 on Debian 12)" >&2
  exit 2
fi

configure_log=$(mktemp)
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWEBTALLY_FUZZ=ON -DWEBTALLY_TESTS=OFF -DWEBTALLY_WERROR=ON >"$configure_log" 2>&1 ||
  { cat "$configure_log" >&2; rm -f "$configure_log"; exit 1; }
rm -f "$configure_log"
cmake --build "$build" -j "$cores" --target webtally_fuzz_targets

seeds=$build/fuzz-seeds
"$root/fuzz/make_seeds.sh" "$build" "$seeds"

logs=$build/fuzz-logs
findings=$build/fuzz-findings
mkdir -p "$logs"

# One target: its own corpus directory (kept between runs, so a later run
# goes on from what this one found) before the seeds, which stay as made.
run_target() {
  local name=$1
  local corpus=$build/fuzz-corpus/$name
  local max_len=4096
  [ "$name" = page ] && max_len=32768
  local dict=()
  [ -f "$seeds/$name.dict" ] && dict=(-dict="$seeds/$name.dict")
  rm -rf "${findings:?}/$name"
  mkdir -p "$corpus" "$findings/$name"
  set +e
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb="$rss_limit" \
    -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$findings/$name/" "${dict[@]}" \
    "$corpus" "$seeds/$name" >"$logs/$name.log" 2>&1
  echo $? >"$logs/$name.status"
  set -e
}

echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time; logs in $logs"
running=0
for name in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$name" &
  running=$((running + 1))
done
wait

# The last status line of a run ("#N DONE cov: C ft: F corp: U/S ...", or
# the last progress line before a finding) gives coverage and corpus.
field() { sed -n "s/.* $1: \([^ ]*\).*/\1/p" <<<"$2"; }
failed=0
failed_targets=0
printf '\n%-13s %12s %7s %8s %16s  %s\n' target executions cov ft corpus findings
for name in "${targets[@]}"; do
  log=$logs/$name.log
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  [ -n "$execs" ] || execs=$(sed -n 's/^#\([0-9]*\).*/\1/p' <<<"$last")
  status=$(cat "$logs/$name.status" 2>/dev/null || echo "?")
  found=$(find "$findings/$name" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  verdict=none
  if [ "$found" -gt 0 ] || [ "$status" != 0 ]; then
    verdict="$found (exit $status, see $log)"
    failed=1
    failed_targets=$((failed_targets + 1))
  fi
  printf '%-13s %12s %7s %8s %16s  %s\n' "$name" "${execs:-?}" "$(field cov "$last")" "$(field ft "$last")" \
    "$(field corp "$last")" "$verdict"
done
if [ "$failed" -ne 0 ]; then
  echo
  echo "findings: each kept input replays with $build/fuzz/fuzz_TARGET FILE"
  find "$findings" -type f | sed 's/^/  /'
fi
echo
echo "fuzz: $((${#targets[@]} - failed_targets)) passed, $failed_targets failed"
exit "$failed"
