#!/usr/bin/env bash
# clang-tidy (checks in .clang-tidy) over the tracked production sources,
# from the compile commands of build folder $1, $2 files at once. Fails on
# any finding. A clean run is remembered by a digest of every tracked C++
# file and the check list, so an unchanged tree is not checked twice. The
# compile commands are the GCC build's: GCC-only warning flags are let be.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
if ! command -v clang-tidy >/dev/null; then
  echo "tidy: clang-tidy is not installed"
  exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: no $build/compile_commands.json; configure $build first"
  exit 1
fi
digest=$( (cat .clang-tidy "$build/compile_commands.json"
           git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' | xargs -0 cat) | sha1sum)
stamp="$build/tidy-clean"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$digest" ]; then
  echo "tidy: clean (nothing changed since the last clean run)"
  exit 0
fi
rm -f "$stamp"
report=$(git ls-files -z -- 'app/*.cpp' 'cli/*.cpp' 'tutor/*.cpp' 'generators/*.cpp' 'text/*.cpp' \
                             'shell/*.cpp' 'engine/*.cpp' 'platform/*.cpp' |
  xargs -0 -r -P "$jobs" -n 1 clang-tidy -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option 2>&1 |
  grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Error while processing |warnings? treated as errors')
if [ -n "$report" ]; then
  echo "$report"
  echo "tidy: findings above (checks in .clang-tidy)"
  exit 1
fi
echo "$digest" >"$stamp"
echo "tidy: clean"
