#!/usr/bin/env bash
# `tonelark key` with a key device the user may not open: one line naming
# it and what to do, status 1. As root every file opens, so the binary runs
# as nobody there.
# Usage: tests/cli/key_devices.sh BINARY
set -uo pipefail
binary=$1
folder=$(mktemp -d /tmp/tonelark-key-devices-XXXXXX)
trap 'rm -rf "$folder"' EXIT
chmod 755 "$folder"
device="$folder/device"
: >"$device"
chmod 000 "$device"
as_user=()
if [ "$(id -u)" = 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
failed=0
check() {  # input, expected message
  local err status
  err=$(cd "$folder" && HOME="$folder" TONELARK_SOUND=off "${as_user[@]}" "$binary" key --input "$1" 2>&1 >/dev/null)
  status=$?
  if [ "$status" != 1 ] || [ "$err" != "$2" ]; then
    echo "FAIL: --input $1: status $status, message: $err (wanted: $2)"
    failed=1
  fi
}
check "serial:$device" "tonelark key: $device: not permitted (join the dialout group, then log in again)"
check "evdev:$device" \
  "tonelark key: $device: not permitted (reading input devices needs the input group or a udev rule)"
[ "$failed" = 0 ] && echo "key devices: ok"
exit "$failed"
