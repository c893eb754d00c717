#!/usr/bin/env bash
# On a machine without GoogleTest: "make demo" still builds both programs
# and the five sample pages, the last line it prints is a command that
# works as printed, and "make test" fails saying what to install instead
# of passing with no tests. GoogleTest is hidden from CMake rather than
# removed, so this runs on a machine that has it.
set -euo pipefail
cd "$(dirname "$0")/.."
# Run make as a sysop would, also when this runs under "make test".
unset MAKEFLAGS MFLAGS MAKELEVEL

build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
flags="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DWEBTALLY_WERROR=ON"

make demo BUILD="$build" CMAKE_FLAGS="$flags" >"$build/demo.log" 2>&1 || {
  cat "$build/demo.log" >&2
  echo "make demo failed without GoogleTest" >&2
  exit 1
}
grep -q "GoogleTest not found: the tests are not built" "$build/demo.log" || {
  echo "the configure did not say the tests are left out" >&2
  exit 1
}
[ ! -e "$build/webtally_unit_tests" ] || { echo "unit tests built without GoogleTest" >&2; exit 1; }
for page in USERS BBSLIST LASTCALL NODELIST HISTORY; do
  [ -s "$build/demo/WWW/$page.htm" ] || { echo "no $page.htm" >&2; exit 1; }
done

# The last line, run as printed from elsewhere, builds the pages again.
last=$(tail -n 1 "$build/demo.log")
rm "$build/demo/WWW/USERS.htm"
out=$(cd / && bash -c "$last") || { echo "the last line of make demo failed: $last" >&2; exit 1; }
[ -s "$build/demo/WWW/USERS.htm" ] || { echo "the last line of make demo built no pages: $last" >&2; exit 1; }
grep -q "done\." <<<"$out" || { echo "the last line of make demo reported no page: $out" >&2; exit 1; }

if make test BUILD="$build" CMAKE_FLAGS="$flags" >"$build/test.log" 2>&1; then
  echo "make test passed with no tests" >&2
  exit 1
fi
grep -q "make test needs GoogleTest: apt-get install libgtest-dev" "$build/test.log" || {
  cat "$build/test.log" >&2
  echo "make test did not say what to install" >&2
  exit 1
}
echo "build without GoogleTest: programs and pages built, make test says what to install"
