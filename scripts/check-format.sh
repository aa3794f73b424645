#!/usr/bin/env bash
# check-format.sh [SOURCE_DIR]: fails, naming the files, when a C or C++ file under src/, tests/,
# tools/ or bench/ is not in the style .clang-format states. `clang-format -i FILE` mends one.
set -u
here=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$here" || exit 2
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 2; }
bad=0
while IFS= read -r -d '' f; do
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "not in the house style: $f"
    bad=$((bad + 1))
  fi
done < <(find src tests tools bench -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | sort -z)
echo "check-format: $bad file(s) out of style"
[ "$bad" -eq 0 ]
