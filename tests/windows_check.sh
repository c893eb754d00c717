#!/usr/bin/env bash
# Usage: tests/windows_check.sh LINUX_BUILD WINDOWS_BUILD
# Unpacks the Windows zip and, with the programs from it under Wine, writes
# the sample BBS of every layout and builds its five pages; the Linux
# build does the same on the same day. The BBS files, the settings, the
# pages and what the runs print must be the same bytes. Also checks that
# the zip holds what a sysop needs and that the programs need no DLL beyond
# those of Windows itself.
set -euo pipefail
cd "$(dirname "$0")/.."
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
export WINEDEBUG=-all WINEPREFIX="$windows/wine-prefix"
wine=$(command -v wine64 || command -v wine)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
zip=$(ls "$windows"/webtally-*-win64.zip)
echo "zip: $(basename "$zip")"
cmake -E chdir "$work" cmake -E tar xf "$zip"
folder=$(ls -d "$work"/webtally-*-win64)
for entry in webtally.exe webtally-setup.exe README.txt LICENSE.txt webtally.txt webtally-setup.txt \
  templates/USERS.hta templates/USERS.htt; do
  [ -s "$folder/$entry" ] || { echo "the zip has no $entry" >&2; exit 1; }
done
for exe in webtally.exe webtally-setup.exe; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$folder/$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  for dll in $dlls; do
    case $dll in
      kernel32.dll | user32.dll | advapi32.dll | bcrypt.dll | msvcrt.dll | shell32.dll | ucrtbase.dll | api-ms-win-*) ;;
      *) echo "$exe needs $dll, which Windows does not have" >&2; exit 1 ;;
    esac
  done
done

today=2026-12-24
# Each sample by its name and its options; the last one has thousands of
# generated records besides the handcrafted ones.
samples=(
  "y2k|--layout y2k"
  "1.19|--layout 1.19"
  "y2k-bbs|--layout y2k-bbs"
  "large|--layout 1.19 --users 3000 --callers 500 --days 400 --bbses 300 --nodes 60 --shown-callers 100 --shown-days 100"
)
for sample in "${samples[@]}"; do
  name=${sample%%|*}
  read -r -a options <<<"${sample#*|}"
  dir=$work/$name
  mkdir -p "$dir"
  (cd "$dir" && "$linux/webtally-setup" sample --today "$today" "${options[@]}" linux >linux.setup)
  (cd "$dir" && "$wine" "$folder/webtally-setup.exe" sample --today "$today" "${options[@]}" windows >windows.setup)
  (cd "$dir/linux" && TZ=UTC0 "$linux/webtally" all >../linux.out 2>../linux.err)
  (cd "$dir/windows" && TZ=UTC0 "$wine" "$folder/webtally.exe" all >../windows.out 2>../windows.err)
  # The sample's own directory name is one difference in what setup says;
  # the other is the line naming the webtally beside each webtally-setup.
  sed -i -e 's/linux/DIR/g' -e '/^Try it: /d' "$dir/linux.setup"
  sed -i -e 's/windows/DIR/g' -e '/^Try it: /d' "$dir/windows.setup"
  for f in setup out err; do
    cmp "$dir/linux.$f" "$dir/windows.$f" || {
      echo "$name: what the programs print differs ($f)" >&2
      diff "$dir/linux.$f" "$dir/windows.$f" | head -20 >&2
      exit 1
    }
  done
  diff -r "$dir/linux" "$dir/windows" >&2 || { echo "$name: the files differ" >&2; exit 1; }
  pages=$(ls "$dir/windows/WWW" | wc -l)
  [ "$pages" = 5 ] || { echo "$name: $pages pages instead of 5" >&2; exit 1; }
  echo "$name: the sample BBS, its settings, its five pages and what the runs print are byte-identical"
done
