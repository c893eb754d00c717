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
dpkg -i "$deb"

root=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"; dpkg -r webtally >/dev/null' EXIT
cd "$work"
[ "$(command -v webtally)" = /usr/bin/webtally ] || { echo "webtally is not /usr/bin/webtally" >&2; exit 1; }
[ "$(command -v webtally-setup)" = /usr/bin/webtally-setup ] || { echo "webtally-setup is not on PATH" >&2; exit 1; }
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

# The installed templates are the sample's own.
for template in bbs/TEMPLATES/*; do
  cmp "$template" "/usr/share/webtally/templates/$(basename "$template")"
done
# Looked for in the package rather than on disk: minimal systems may be
# set up to leave manual pages out when installing.
contents=$(dpkg-deb -c "$root/$deb")
for file in usr/bin/webtally usr/bin/webtally-setup usr/share/man/man1/webtally.1 \
  usr/share/man/man1/webtally-setup.1 usr/share/webtally/templates/USERS.hta usr/share/webtally/board.schema.json \
  usr/share/webtally/users.schema.json usr/share/doc/webtally/copyright; do
  grep -q " \./$file\$" <<<"$contents" || { echo "the package lacks /$file" >&2; exit 1; }
done
# The licence is the package's copyright file (documentation is on disk
# even where manual pages are left out).
cmp "$root/LICENSE" /usr/share/doc/webtally/copyright
echo "package check: installed, ran from PATH, removed"
