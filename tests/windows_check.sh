#!/usr/bin/env bash
# Usage: tests/windows_check.sh LINUX_BUILD WINDOWS_BUILD
# Unpacks the Windows zip and, with the programs from it under Wine, writes
# the sample BBS of every layout and builds its five pages, their front
# page and the JSON feed; the Linux
# build does the same on the same day. The BBS files, the settings, the
# pages and what the runs print must be the same bytes. Also checks that
# the zip holds what a sysop needs, that the programs need no DLL beyond
# those of Windows itself, and that the commands of the zip's README, typed
# into a Windows console as they stand, make the five pages and their
# front page.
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
  templates/USERS.hta templates/USERS.htt templates/INDEX.hta board.schema.json users.schema.json; do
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
  # Each program keeps its state (the kept callers of a 1.19 board) in a
  # state directory of the check's own, not in the home of whoever runs it.
  mkdir -p "$dir/state-linux" "$dir/state-windows"
  # (Wine sets LOCALAPPDATA from its own profile: it is set inside.)
  windows_state=$(winepath -w "$dir/state-windows")
  windows_exe=$(winepath -w "$folder/webtally.exe")
  (cd "$dir/linux" && export XDG_STATE_HOME="$dir/state-linux" &&
    TZ=UTC0 "$linux/webtally" all >../linux.out 2>../linux.err &&
    TZ=UTC0 "$linux/webtally" json >>../linux.out 2>>../linux.err)
  (cd "$dir/windows" &&
    TZ=UTC0 "$wine" cmd /c "set LOCALAPPDATA=$windows_state&& $windows_exe all" >../windows.out 2>../windows.err &&
    TZ=UTC0 "$wine" cmd /c "set LOCALAPPDATA=$windows_state&& $windows_exe json" >>../windows.out 2>>../windows.err)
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
  # The kept callers: one file each (named after its own settings file's
  # path), with the same calls.
  kept_linux=$(find "$dir/state-linux" -name 'callers-*.dat')
  kept_windows=$(find "$dir/state-windows" -name 'callers-*.dat')
  if [ -n "$kept_linux$kept_windows" ]; then
    cmp "$kept_linux" "$kept_windows" || { echo "$name: the kept callers differ" >&2; exit 1; }
  fi
  pages=$(ls "$dir/windows/WWW" | wc -l)
  [ "$pages" = 8 ] || { echo "$name: $pages files in WWW instead of 8 (five pages, INDEX.htm, two JSON files)" >&2; exit 1; }
  echo "$name: the sample BBS, its settings, its pages, its feed and what the runs print are byte-identical"
done

# The README of the zip, for Windows users: the commands of its First steps
# and of Your own BBS (the lines indented by four spaces under those
# headings) run as a batch file in Wine's console, on its drive C, with the
# unzipped folder on PATH. Its own BBS is a copy of the sample's in
# C:\RENEGADE, whose RENEGADE.DAT names its data folders as a real board's
# does, C:\RENEGADE\DATA\ and C:\RENEGADE\NODES\; the web server's folder
# C:\inetpub\wwwroot is there, as IIS makes it.
readme=$folder/README.txt
grep -q 'Task Scheduler' "$readme" || { echo "README.txt is not the one for Windows users" >&2; exit 1; }
drive_c=$WINEPREFIX/drive_c
made=(webtally-try webtally-site RENEGADE inetpub readme-steps.bat)
clean_drive_c() { for entry in "${made[@]}"; do rm -rf "${drive_c:?}/$entry"; done; }
trap 'rm -rf "$work"; clean_drive_c' EXIT
clean_drive_c
"$linux/webtally-setup" sample "$work/readme-board" >/dev/null
cp -r "$work/readme-board/BBS" "$drive_c/RENEGADE"
python3 - "$drive_c/RENEGADE/RENEGADE.DAT" <<'PY'
import sys
# The data and node folders of a Renegade Y2K RENEGADE.DAT: strings of up
# to 40 characters after their length byte, at offsets 0 and 5910.
path = sys.argv[1]
record = bytearray(open(path, 'rb').read())
for offset, folder in ((0, b'C:\\RENEGADE\\DATA\\'), (5910, b'C:\\RENEGADE\\NODES\\')):
    record[offset:offset + 41] = (bytes([len(folder)]) + folder).ljust(41, b'\0')
open(path, 'wb').write(record)
PY
mkdir -p "$drive_c/inetpub/wwwroot"
steps() {
  tr -d '\r' <"$readme" | awk -v wanted="$1" '
    /^-+$/ { section = previous; next }
    { previous = $0 }
    section == wanted && /^    [^ ]/ { sub(/^    /, ""); print }'
}
{
  echo '@echo off'
  echo "set \"PATH=$(winepath -w "$folder");%PATH%\""
  for section in 'First steps' 'Your own BBS'; do
    lines=$(steps "$section")
    [ -n "$lines" ] || { echo "README.txt has no commands under $section" >&2; exit 1; }
    # (A line's own && and a || after it do not mix in every cmd.)
    while IFS= read -r line; do printf '%s\nif errorlevel 1 exit /b 1\n' "$line"; done <<<"$lines"
  done
} | sed 's/$/\r/' >"$drive_c/readme-steps.bat"
(cd "$work" && TZ=UTC0 "$wine" cmd /c 'C:\readme-steps.bat' >readme.out 2>readme.err) || {
  echo "the README's commands failed:" >&2
  cat "$work/readme.out" "$work/readme.err" >&2
  exit 1
}
for www in webtally-try/WWW inetpub/wwwroot/bbs; do
  pages=$(ls "$drive_c/$www" | wc -l)
  [ "$pages" = 6 ] || { echo "the README's commands made $pages pages in C:\\$www instead of 6" >&2; exit 1; }
done
if grep -q 'problem\|error\|warning\|skipping' "$work/readme.out" "$work/readme.err"; then
  echo "the README's commands reported a problem:" >&2
  cat "$work/readme.out" "$work/readme.err" >&2
  exit 1
fi
echo "README.txt: its first steps and its own BBS's commands make the five pages and INDEX.htm each under Windows"

# The sample's Try-it line, typed at a prompt on another drive than the
# sample's: the sample on Z: (Wine's view of the root), the prompt on C:.
# A plain cd there would leave the prompt on C: and build nothing.
try_board=$work/try-it/board
mkdir -p "$work/try-it"
try_line=$(cd "$drive_c" && "$wine" "$folder/webtally-setup.exe" sample "$(winepath -w "$try_board")" |
  tr -d '\r' | sed -n 's/^Try it: //p')
[ -n "$try_line" ] || { echo "webtally-setup.exe sample printed no Try it line" >&2; exit 1; }
(cd "$drive_c" && TZ=UTC0 "$wine" cmd /c "$try_line" >"$work/try-it.out" 2>&1) || {
  echo "the Try it line ($try_line) failed:" >&2
  cat "$work/try-it.out" >&2
  exit 1
}
pages=$(ls "$try_board/WWW" | wc -l)
[ "$pages" = 6 ] || { echo "the Try it line ($try_line) made $pages pages instead of 6" >&2; exit 1; }
echo "the sample's Try it line builds its pages typed at a prompt on another drive"
