#!/usr/bin/env bash
# Usage: tests/windows_console_check.sh WINDOWS_BUILD
# Runs the Windows unit tests that need a console of their own (under
# CTest Wine has none, and they skip themselves) inside a pseudo-terminal,
# where Wine gives the program a console: Ctrl-C during a page being written
# must remove its temporary file. Fails when a test fails or still skips.
set -euo pipefail
windows=$(cd "$1" && pwd)
export WINEDEBUG=-all WINEPREFIX="$windows/wine-prefix"
wine=$(command -v wine64 || command -v wine)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
report=$work/report.xml
filter='TempFileCleanupTest.*'
# One Wine server is kept up for the run: a program that starts while the
# server of an earlier step is shutting down may fail to start at all.
if command -v wineserver >/dev/null 2>&1; then
  wineserver -p 60 2>/dev/null || true
  wineboot -i >/dev/null 2>&1 || true
fi
# The report's name is relative: the program is a Windows one.
runConsoleTests() {
  script -qec "$wine $windows/webtally_unit_tests.exe --gtest_filter=$filter --gtest_output=xml:report.xml" /dev/null \
    >/dev/null || true
}
runConsoleTests
# A program that Wine failed to start writes no report; that says nothing of
# the tests, so they get one more start before the check gives up.
if [ ! -s "$report" ]; then
  echo "no report from the console tests; starting them once more" >&2
  sleep 1
  runConsoleTests
fi
[ -s "$report" ] || { echo "the console tests wrote no report: Wine did not start them" >&2; exit 1; }
summary=$(grep -m1 '<testsuites ' "$report")
echo "console tests: $summary"
case $summary in
  *' failures="0"'*' disabled="0"'*' errors="0"'*) ;;
  *) echo "a console test failed" >&2; exit 1 ;;
esac
if grep -q '<skipped' "$report"; then
  echo "a console test was skipped even with a console:" >&2
  grep -A1 '<skipped' "$report" >&2
  exit 1
fi
grep -q '<testcase ' "$report" || { echo "no console test ran" >&2; exit 1; }
