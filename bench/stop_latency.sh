#!/usr/bin/env bash
# How soon a stop is heard while a text is sending: `tonelark send` keys a
# long text, and Ctrl-C (SIGINT) comes at a random moment 2 to 3.5 s in,
# when the sound server holds its deep buffer; then the same with the peer
# `cw`. The sink is recorded with its samples tied to the wall clock, as in
# key_latency.sh; each figure is from the signal to the end of the sound
# that follows it (a stop in a silence that leaves nothing sounding counts
# 0). Prints the median and the worst of 20 stops for each, Tonelark's
# through the sound server and through its ALSA fallback.
#
#   bench/stop_latency.sh BUILD_DIR     (BUILD_DIR holds tonelark and bench/)
set -uo pipefail
build=$(cd "$1" && pwd)
readonly binary="$build/tonelark" helpers="$build/bench"
readonly rate_hz=44100 tone_hz=800 speed_wpm=20 stops_per_program=20

source "$(dirname "$0")/clocked_recording.sh"
clocked_requires "$helpers" "$binary"

clocked_work stop-latency

# Far more than 3.5 s of sending at 20 wpm.
for _ in $(seq 1 20); do printf 'PARIS CQ DE TEST 73 '; done > "$work/text.txt"
echo >> "$work/text.txt"

# LABEL LOG COMMAND...: COUNT runs of COMMAND on the text, each stopped by
# SIGINT 2 to 3.5 s in, "LABEL BEFORE AFTER" around each signal.
stop_runs() {
  local label=$1 log=$2
  shift 2
  local pid wait_ms before after
  for _ in $(seq 1 "$stops_per_program"); do
    (cd "$work" && exec "$@" < "$work/text.txt" > /dev/null 2>> "$work/$label.err") &
    pid=$!
    wait_ms=$((2000 + RANDOM % 1501))
    sleep "$((wait_ms / 1000)).$(printf '%03d' $((wait_ms % 1000)))"
    before=$EPOCHREALTIME
    kill -INT "$pid"
    after=$EPOCHREALTIME
    echo "$label $before $after" >> "$log"
    wait "$pid" 2> /dev/null
    sleep 1  # the sound after the stop, and nothing else, in its window
  done
}

start_clocked_recording "$helpers" "$rate_hz"
sleep 0.5

stop_runs tonelark "$work/stops.txt" env -u TONELARK_SOUND "$binary" send --wpm "$speed_wpm" --hz "$tone_hz"
# The ALSA fallback, through ALSA's plugin for the same server.
stop_runs tonelark-alsa "$work/stops.txt" env TONELARK_SOUND=alsa "$binary" send --wpm "$speed_wpm" --hz "$tone_hz"
if command -v cw > /dev/null; then
  stop_runs cw "$work/stops.txt" cw --system=pulseaudio --wpm="$speed_wpm" --tone="$tone_hz"
else
  echo "peer: cw is not installed (make bench-setup installs it)"
fi

sleep 0.5
stop_clocked_recording
# (cw says on stderr that it caught the signal; Tonelark says nothing.)
for label in tonelark tonelark-alsa; do
  [ -s "$work/$label.err" ] && { echo "$label wrote to stderr:"; head -n 3 "$work/$label.err"; }
done
"$helpers/key_latency_report" "$work/recording.f32" "$rate_hz" "$tone_hz" "$work/growth.txt" "$work/stops.txt" \
  --stops ${BENCH_EACH:+--each}
