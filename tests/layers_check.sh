#!/usr/bin/env bash
# Checks that the code's folders form layers that point one way: a folder
# of src/ includes only itself and the folders of lower layers below; only
# the systems' own folders of the platform, platform/posix and
# platform/win32, include the operating system's headers, and nothing
# outside a system's folder includes from it (the rest of the program sees
# the platform's interfaces alone). Test files (*_test.cpp) are left out:
# they may use the fakes of tests/support.
set -euo pipefail
cd "$(dirname "$0")/.."

# Lowest first; folders on one line are side by side and do not include
# each other.
layers=(
  "base"
  "terminal"
  "platform"
  "colour datetime"
  "bbsdata"
  "pages editor"
  "run sample"
  "setup"
)

declare -A rank
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do rank[$folder]=$i; done
done

failed=0
while IFS= read -r file; do
  folder=${file#src/}
  folder=${folder%%/*}
  case $file in src/main.cpp) folder=main ;; esac
  if [ "$folder" != main ] && [ -z "${rank[$folder]+set}" ]; then
    echo "$file: folder '$folder' has no layer (add it to tests/layers_check.sh)"
    failed=1
    continue
  fi
  while IFS= read -r target; do
    [ "$target" = "$folder" ] && continue
    if [ -z "${rank[$target]+set}" ]; then
      echo "$file: includes from '$target', which is no folder of src/"
      failed=1
    elif [ "$folder" != main ] && [ "${rank[$target]}" -ge "${rank[$folder]}" ]; then
      echo "$file: '$folder' includes '$target', which is not below it"
      failed=1
    fi
  done < <(sed -n 's|^#include "\([a-z_]*\)/.*|\1|p' "$file")
  # A system's folder is included only from within itself.
  while IFS= read -r system; do
    case $file in
      src/platform/"$system"/*) ;;
      *)
        echo "$file: includes from platform/$system, which only that system's own files may"
        failed=1
        ;;
    esac
  done < <(sed -n 's@^#include "platform/\(posix\|win32\)/.*@\1@p' "$file" | sort -u)
  case $file in
    src/platform/posix/* | src/platform/win32/*) ;;
    *)
      if grep -Eq '^#include <(unistd|fcntl|termios|signal|poll|dirent|windows|io|direct)\.h>|^#include <sys/' "$file"; then
        echo "$file: includes an operating-system header outside platform/posix and platform/win32"
        failed=1
      fi
      ;;
  esac
done < <(find src -name '*.h' -o -name '*.cpp' | grep -v '_test\.cpp$' | sort)

if [ "$failed" = 0 ]; then echo "layers: every include points down"; fi
exit $failed
