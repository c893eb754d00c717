#!/usr/bin/env bash
# Usage: man/lint.sh [PAGE...]
# Checks the manual pages (default: webtally.1 and webtally-setup.1 beside
# this script) and exits non-zero on the first page that draws any warning:
#  - mandoc -T lint -W warning, when mandoc is installed;
#  - groff -ww -man -Tutf8 -z, which must be installed (groff-base);
#  - man --warnings -l at 80 columns, when man-db is installed;
#  - no line of the page rendered at 80 columns is wider than 80.
# A check fails on any message, on standard output or standard error, and
# on a non-zero exit of its tool. Exits 77 (a skip to CTest) when groff is
# missing, since then nothing at all can be checked.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [ "$#" -eq 0 ]; then
  set -- "$here/webtally.1" "$here/webtally-setup.1"
fi

if ! command -v groff >/dev/null 2>&1; then
  echo "lint.sh: groff is not installed (apt-get install groff-base); nothing checked" >&2
  exit 77
fi
have_mandoc=false
command -v mandoc >/dev/null 2>&1 && have_mandoc=true
have_man=false
command -v man >/dev/null 2>&1 && have_man=true

messages=$(mktemp)
trap 'rm -f "$messages"' EXIT
failed=0

# Runs "$@" with every message it writes collected; a message or a failed
# run counts against the page.
check() {
  local what=$1
  shift
  local status=0
  "$@" >"$messages" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || [ -s "$messages" ]; then
    echo "lint.sh: $page: $what (exit $status):" >&2
    cat "$messages" >&2
    failed=1
  fi
}

# The page as plain text at 80 columns, as man-db lays it out for
# MANWIDTH=80 (line and title length 80 ens), without bold or underline.
render() {
  LC_ALL=C.UTF-8 groff -man -Tutf8 -rLL=80n -rLT=80n -P-cbou "$page" 2>/dev/null
}

# Fails when a rendered line is wider than 80 characters.
check_width() {
  local widest
  widest=$(render | LC_ALL=C.UTF-8 wc -L)
  if [ "$widest" -gt 80 ]; then
    echo "lint.sh: $page: a line is $widest characters wide at 80 columns:" >&2
    render | LC_ALL=C.UTF-8 grep -n '.\{81,\}' >&2 || true
    failed=1
  fi
}

for page in "$@"; do
  if [ ! -f "$page" ]; then
    echo "lint.sh: $page: no such file" >&2
    failed=1
    continue
  fi
  if $have_mandoc; then
    check "mandoc -T lint -W warning" mandoc -T lint -W warning "$page"
  fi
  check "groff -ww -man -Tutf8 -z" groff -ww -man -Tutf8 -z "$page"
  if $have_man; then
    # Only standard error counts here: standard output is the page itself.
    check "man --warnings -l" bash -c 'LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$1" >/dev/null' man "$page"
  fi
  check_width
done

if [ "$failed" -ne 0 ]; then
  exit 1
fi
checked="groff"
$have_mandoc && checked="mandoc, $checked"
$have_man && checked="$checked, man"
echo "lint.sh: $# page(s) clean ($checked)"
