#!/usr/bin/env bash
# Whether every tracked C++ file is laid out as .clang-format says: lists
# each file that differs and fails, so a change that is not formatted is
# caught before review. `clang-format -i FILE` fixes one.
set -uo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "check_format: clang-format is not installed"
  exit 1
fi
jobs=$(nproc 2>/dev/null || echo 2)
differing=$(git ls-files -z --cached -- '*.cpp' '*.h' |
  xargs -0 -r -P "$jobs" -n 8 sh -c \
    'for f; do [ -f "$f" ] || continue; clang-format --style=file "$f" | cmp -s - "$f" || echo "$f"; done' sh |
  sort)
if [ -n "$differing" ]; then
  echo "$differing" | sed 's/$/: not formatted as .clang-format says (clang-format -i)/'
  exit 1
fi
echo "check_format: clean"
