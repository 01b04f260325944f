#!/usr/bin/env bash
# tonelark render keys its input as it reads it: fed without end (yes CQ, and
# one endless line from /dev/zero), its peak resident memory stays under
# 20 MB however long it runs. Stopped with Ctrl-C's signal after a few
# seconds; nothing is left behind.
#
#   render_memory.sh BINARY
set -uo pipefail
binary=$1
work=$(mktemp -d /tmp/tonelark-memory.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
limit_kb=$((20 * 1024))

cd "$work"
for source in "yes CQ" "cat /dev/zero"; do
  $source | TONELARK_SOUND=off "$binary" render --rate 8000 -o out.wav &
  pid=$!
  sleep 3
  peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
  kill -INT "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  [ -n "$peak" ] || fail "$source: the render ended by itself"
  echo "$source: peak resident $peak kB"
  [ "$peak" -lt "$limit_kb" ] || fail "$source: peak resident $peak kB, over $limit_kb kB"
  [ -z "$(ls -A)" ] || fail "$source: left behind: $(ls -A)"
done
echo PASS
