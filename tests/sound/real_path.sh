#!/usr/bin/env bash
# What a learner hears, end to end. Starts a private sound server with a null
# sink in a folder of its own, routes ALSA's default device (the one the
# program opens) to it, and records the sink's monitor twice: while the real
# Speaker keys a known text, and while tonelark send keys the same text read
# from a pipe. Each recording is checked tone by tone, and the sound
# libraries must have printed nothing. Uses nothing of the machine's own
# audio. Exit status 77 (skipped) only when the server, its tools or ALSA's
# plugin for it are not installed.
#
#   real_path.sh SOUND_PATH_KEYER SOUND_PATH_CHECK TONELARK
set -uo pipefail
keyer=$1
check=$2
tonelark=$3

readonly rate_hz=44100 tone_hz=800 speed_wpm=20
readonly text="PARIS CQ 73"

source "$(dirname "$0")/private_sound_server.sh"
missing=$(sound_server_missing)
if [ -n "$missing" ]; then
  echo "SKIPPED: the real sound path test needs the Debian packages:$missing (make setup installs them)"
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

# Runs the command given after NAME while recording to
# NAME.f32, stdout to NAME.out and stderr to NAME.err; then checks that it
# ended well, printed just the echo of the text and nothing on stderr, and
# that the recording sounds as keyed. Returns 1 when anything is wrong.
record_and_check() {
  local name=$1
  shift
  start_recorder "$work/$name.f32" || { echo "FAIL: no recording for $name"; return 1; }
  timeout 60 "$@" > "$work/$name.out" 2> "$work/$name.err"
  local run_status=$?
  sleep 0.3
  stop_recorder

  local status=0
  if [ "$run_status" -ne 0 ]; then
    echo "FAIL: $name ended with status $run_status"
    status=1
  fi
  if [ -s "$work/$name.err" ]; then
    echo "FAIL: $name's stderr is not empty (the sound libraries?):"
    head -n 20 "$work/$name.err"
    status=1
  fi
  if ! printf '%s\n' "$text" | cmp -s - "$work/$name.out"; then
    echo "FAIL: $name's stdout is not just the echo of \"$text\":"
    head -n 20 "$work/$name.out"
    status=1
  fi
  [ "$status" -eq 0 ] && echo "$name printed its echo and nothing else"
  "$check" "$work/$name.f32" "$rate_hz" "$tone_hz" "$speed_wpm" "$text" || status=1
  return "$status"
}

status=0
echo "--- the Speaker through the Keyer"
record_and_check keyer "$keyer" "$tone_hz" "$speed_wpm" "$text" || status=1

# The text comes down a pipe a few seconds after send has opened the device,
# past the time a new stream on the server may stand still; send keys with
# the installation's settings, as no DEFAULT.VAL is in its folder.
echo "--- tonelark send from a pipe"
record_and_check send env -u TONELARK_SOUND bash -c \
  'cd "$1" && { sleep 4; printf "%s\n" "$2"; } | "$3" send --wpm "$4" --hz "$5"' \
  send_from_pipe "$work" "$text" "$tonelark" "$speed_wpm" "$tone_hz" || status=1

awk -v from="$started" -v to="$(date +%s.%N)" 'BEGIN { printf "took %.1f s\n", to - from }'
[ "$status" -eq 0 ] || fail "the real sound path does not sound as keyed"
echo "PASS"
