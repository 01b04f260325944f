#!/usr/bin/env bash
# The layers held twice: scripts/check_layers.sh names the rule a wrong
# include breaks, "..." or <...> or with "..", and the compiler, given a
# library's own include folder (cmake/layers.cmake), cannot find the header.
#
#   tests/scripts/layers_test.sh SOURCE_DIR CXX LAYER_ROOT
set -uo pipefail
root=${1:?source dir}
cxx=${2:?compiler}
layers=${3:?layer root}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# file | include line | the lint's message, "" for clean
cases=(
  'engine/up.cpp|#include "shell/console.h"|engine/ may include only platform'
  'engine/angle.cpp|#include <shell/console.h>|engine/ may include only platform'
  'engine/dots.cpp|#include "../shell/number_text.h"|engine/ may include only platform'
  'engine/above.cpp|#include "../../outside.h"|never reaches above the top of the tree'
  'tutor/sim.cpp|#include "platform/sim/sim_pc.h"|only app/, cli/ and the tests name a back end'
  'tutor/sideways.cpp|#include "text/file_text.h"|a mode never includes another mode'
  'platform/audio/back.cpp|#include "platform/posix/posix_disk.h"|a back end never includes another back end'
  'platform/core.cpp|#include <engine/keyer.h>|the platform core includes nothing above it'
  'tutor/down.cpp|#include "shell/console.h"|'
  'tutor/dots_down.cpp|#include "../engine/keyer.h"|'
  'tests/anything.cpp|#include "platform/sim/sim_pc.h"|'
  'engine/system.cpp|#include <sys/stat.h>|'
)
for row in "${cases[@]}"; do
  IFS='|' read -r file line want <<<"$row"
  mkdir -p "$work/$(dirname "$file")"
  printf '%s\n' "$line" >"$work/$file"
  got=$(cd "$work" && "$root/scripts/check_layers.sh" "$file")
  status=$?
  if [ -z "$want" ]; then
    [ $status -eq 0 ] || fail "$file: $line: lint refused it: $got"
  elif [ $status -eq 0 ] || ! grep -qF "$file:1: " <<<"$got" || ! grep -qF "$want" <<<"$got"; then
    fail "$file: $line: want \"$want\", lint said: $got"
  fi
done

# library | include | compiles?
builds=(
  'tonelark_engine|shell/console.h|no'
  'tonelark_engine|platform/pc.h|yes'
  'tonelark_tutor|platform/sim/sim_pc.h|no'
  'tonelark_tutor|text/file_text.h|no'
  'tonelark_tutor|shell/console.h|yes'
  'tonelark_shell|tutor/tutor_menu.h|no'
  'tonelark_audio|platform/posix/posix_disk.h|no'
  'tonelark_audio|platform/audio/tone_queue.h|yes'
)
for row in "${builds[@]}"; do
  IFS='|' read -r target header want <<<"$row"
  [ -d "$layers/$target" ] || { fail "$target: no include folder in $layers"; continue; }
  out=$(cd "$work" && printf '#include "%s"\n' "$header" | "$cxx" -std=c++20 -fsyntax-only -I "$layers/$target" -x c++ - 2>&1)
  status=$?
  if [ "$want" = yes ]; then
    [ $status -eq 0 ] || fail "$target cannot include $header: $out"
  elif [ $status -eq 0 ] || ! grep -qF "$header" <<<"$out"; then
    fail "$target includes $header (want a compile error naming it): $out"
  fi
done

[ $failures -eq 0 ] && echo "layers: every case held"
exit $((failures > 0))
