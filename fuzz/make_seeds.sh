#!/usr/bin/env bash
# Usage: fuzz/make_seeds.sh BUILD_DIR OUT_DIR
# Writes the sample BBS with BUILD_DIR's webtally-setup into a temporary
# directory and turns it into seed inputs, one directory per fuzz target
# under OUT_DIR (which is emptied first).
set -euo pipefail
if [ "$#" -ne 2 ]; then
  echo "usage: $0 BUILD_DIR OUT_DIR" >&2
  exit 2
fi
build=$1
out=$2
sample_dir=$(mktemp -d)
trap 'rm -rf "$sample_dir"' EXIT
# A fixed day keeps the seeds the same from run to run.
"$build/webtally-setup" sample --today 2004-07-04 "$sample_dir/bbs" >/dev/null
rm -rf "$out"
mkdir -p "$out"
"$build/fuzz/webtally_fuzz_seeds" "$sample_dir/bbs" "$out"
