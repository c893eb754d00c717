#!/usr/bin/env bash
# Builds the Debian package, installs it with dpkg, and uses the installed
# programs from PATH as a sysop would: a sample BBS from webtally-setup,
# its five pages and its JSON feed from webtally, the manual pages and the templates where
# they belong. Removes the package again at the end. Needs root.
set -euo pipefail
cd "$(dirname "$0")/.."

make package >/dev/null
deb=$(ls build-package/webtally_*.deb)
echo "package: $deb"
dpkg-deb --info "$deb" | sed -n '/Package:/,/Description:/p'

# lintian finds nothing to warn of or worse. What it still says at the
# informational level, and why it stays:
# - binary-has-unneeded-section .comment: the compiler's version note,
#   which only a strip beyond dpkg's own would remove;
# - hardening-no-bindnow, hardening-no-fortify-functions: the Release build
#   uses the compiler's defaults, as a plain CMake build does;
# - spelling-error-in-binary "defaulf": two texts of webtally-setup, "...
#   (default" and the next one starting with "f", side by side in the
#   binary, not a word of it.
if command -v lintian >/dev/null 2>&1; then
  # (lintian says it would rather not run as root; that is no finding.)
  findings=$(lintian --fail-on none "$deb" 2>/dev/null | grep -v '^N: ' || true)
  if [ -n "$findings" ]; then
    echo "lintian reports:" >&2
    echo "$findings" >&2
    exit 1
  fi
  echo "lintian: no errors or warnings"
else
  echo "lintian is not installed; the package's lint is not checked" >&2
  exit 1
fi
dpkg -i "$deb"

root=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"; dpkg -r webtally >/dev/null' EXIT
cd "$work"
[ "$(command -v webtally)" = /usr/bin/webtally ] || { echo "webtally is not /usr/bin/webtally" >&2; exit 1; }
[ "$(command -v webtally-setup)" = /usr/bin/webtally-setup ] || { echo "webtally-setup is not on PATH" >&2; exit 1; }
# The watcher's unit is installed, and left for the sysop to enable.
unit=/usr/lib/systemd/system/webtally@.service
[ -f "$unit" ] || { echo "no $unit" >&2; exit 1; }
if ls /etc/systemd/system/*.wants/webtally@* >/dev/null 2>&1; then
  echo "the package enabled the watcher's unit" >&2
  exit 1
fi
grep -q '^ExecStart=/usr/bin/webtally -C /%I watch$' "$unit" || { echo "$unit runs no watcher" >&2; exit 1; }
webtally-setup sample bbs
(cd bbs && webtally all)
(cd bbs && webtally json)
for page in USERS.htm BBSLIST.htm LASTCALL.htm NODELIST.htm HISTORY.htm board.json users.json; do
  [ -s "bbs/WWW/$page" ] || { echo "no $page" >&2; exit 1; }
done
# The feed is what its installed schemas describe.
python3 - /usr/share/webtally bbs/WWW <<'CHECK'
import json, sys, jsonschema
for name in ("board", "users"):
    with open(f"{sys.argv[1]}/{name}.schema.json") as s, open(f"{sys.argv[2]}/{name}.json") as d:
        jsonschema.validate(json.load(d), json.load(s))
CHECK

# The README's first steps, as they stand (the first block of commands
# under its First steps heading), with the work directory as home: the
# sample's five pages, its top lists and their front page, and nothing on standard error.
first_steps=$(awk '/^## /{section = $0; block = 0} section == "## First steps" && /^    [^ ]/ {sub(/^    /, ""); print; block = 1; next}
  section == "## First steps" && block && !/^    / {exit}' "$root/README.md")
[ -n "$first_steps" ] || { echo "README.md has no first steps to run" >&2; exit 1; }
HOME=$work bash -euc "$first_steps" >"$work/first-steps.out" 2>"$work/first-steps.err" || {
  cat "$work/first-steps.out" "$work/first-steps.err" >&2
  echo "the README's first steps failed" >&2
  exit 1
}
[ ! -s "$work/first-steps.err" ] || { cat "$work/first-steps.err" >&2; echo "the README's first steps reported problems" >&2; exit 1; }
pages=$(ls "$work/webtally-try/WWW" | wc -l)
[ "$pages" = 7 ] || { echo "the README's first steps made $pages pages instead of 7 (five, TOP.htm and INDEX.htm)" >&2; exit 1; }
echo "README.md's first steps: five pages, the top lists and the front page, no problem reported"

# The installed templates are the sample's own.
for template in bbs/TEMPLATES/*; do
  cmp "$template" "/usr/share/webtally/templates/$(basename "$template")"
done
# Looked for in the package rather than on disk: minimal systems may be
# set up to leave manual pages out when installing.
contents=$(dpkg-deb -c "$root/$deb")
for file in usr/bin/webtally usr/bin/webtally-setup usr/share/man/man1/webtally.1.gz \
  usr/share/man/man1/webtally-setup.1.gz usr/share/webtally/templates/USERS.hta usr/share/webtally/board.schema.json \
  usr/share/webtally/users.schema.json usr/share/doc/webtally/copyright usr/share/doc/webtally/changelog.gz \
  usr/share/doc/webtally/README.md; do
  grep -q " \./$file\$" <<<"$contents" || { echo "the package lacks /$file" >&2; exit 1; }
done
# The licence is the package's copyright file (documentation is on disk
# even where manual pages are left out).
cmp "$root/LICENSE" /usr/share/doc/webtally/copyright
echo "package check: installed, ran from PATH, removed"
