#!/usr/bin/env bash
# What a learner hears, end to end. Starts a private sound server with a null
# sink in a folder of its own, routes ALSA's default device (the one the
# program's ALSA fallback opens) to it, records the sink's monitor while the real
# Speaker keys a known text, then checks the recording tone by tone and that
# the sound libraries printed nothing. Uses nothing of the machine's own
# audio. Exit status 77 (skipped) only when the server, its tools or ALSA's
# plugin for it are not installed.
#
#   real_path.sh SOUND_PATH_KEYER SOUND_PATH_CHECK
set -uo pipefail
keyer=$1
check=$2

readonly rate_hz=44100 tone_hz=800 speed_wpm=20
readonly text="PARIS CQ 73"

source "$(dirname "$0")/private_sound_server.sh"
missing=$(sound_server_missing)
if [ -n "$missing" ]; then
  echo "SKIPPED: the real sound path test needs the Debian packages:$missing (make test installs them)"
  exit 77
fi

started=$(date +%s.%N)
work=$(mktemp -d /tmp/tonelark-sound.XXXXXX)
# TONELARK_SOUND_KEEP=folder keeps the recording and the logs there.
cleanup() {
  stop_recorder
  stop_sound_server
  if [ -n "${TONELARK_SOUND_KEEP:-}" ]; then
    mkdir -p "$TONELARK_SOUND_KEEP" && cp "$work"/*.* "$TONELARK_SOUND_KEEP"/
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
fail() {
  echo "FAIL: $*"
  for log in server.log recorder.log; do
    [ -s "$work/$log" ] && { echo "--- $log (end)"; tail -n 20 "$work/$log"; }
  done
  exit 1
}

start_sound_server "$work" "$rate_hz" || fail "no private sound server"
start_recorder "$work/recording.f32" || fail "no recording"

timeout 60 "$keyer" "$tone_hz" "$speed_wpm" "$text" > "$work/keyer.out" 2> "$work/keyer.err"
keyer_status=$?
sleep 0.3
stop_recorder

status=0
if [ "$keyer_status" -ne 0 ]; then
  echo "FAIL: the keyer ended with status $keyer_status"
  status=1
fi
if [ -s "$work/keyer.err" ]; then
  echo "FAIL: the sound libraries wrote to stderr:"
  head -n 20 "$work/keyer.err"
  status=1
fi
if ! printf '%s\n' "$text" | cmp -s - "$work/keyer.out"; then
  echo "FAIL: stdout is not just the echo of \"$text\":"
  head -n 20 "$work/keyer.out"
  status=1
fi
[ "$status" -eq 0 ] && echo "the keyer printed its echo and nothing else"

"$check" "$work/recording.f32" "$rate_hz" "$tone_hz" "$speed_wpm" "$text" || status=1

awk -v from="$started" -v to="$(date +%s.%N)" 'BEGIN { printf "took %.1f s\n", to - from }'
[ "$status" -eq 0 ] || fail "the real sound path does not sound as keyed"
echo "PASS"
