#!/usr/bin/env bash
# How soon sound is ready after start-up, and whether the first tone is on
# time: 20 starts of bench/sound_start (opens the real Speaker as the
# program does and keys a dit at once), then 20 starts of the peer `cw`
# sending one E, into one private sound server whose sink is recorded with
# its samples tied to the wall clock (as in key_latency.sh). Prints, for
# each, the time from the launch to the tone's first sample leaving the
# sink, and for Tonelark how long opening the sound took.
#
#   bench/sound_start.sh BUILD_DIR     (BUILD_DIR holds bench/)
set -uo pipefail
build=$(cd "$1" && pwd)
readonly helpers="$build/bench"
readonly rate_hz=44100 tone_hz=800 speed_wpm=20 starts=20

source "$(dirname "$0")/clocked_recording.sh"
clocked_requires "$helpers" "$helpers/sound_start"
command -v cw > /dev/null || { echo "cw is not installed (make bench-setup installs it)"; exit 1; }
unset CW_OPTIONS

clocked_work sound-start

start_clocked_recording "$helpers" "$rate_hz"
sleep 1

# LABEL COMMAND...: COUNT launches, 1.2 s apart, each logged as a key at
# the moment just before it.
launch_each() {
  local label=$1 launched
  shift
  for _ in $(seq 1 "$starts"); do
    launched=$EPOCHREALTIME
    echo "$label $launched $launched" >> "$work/keys.txt"
    "$@" >> "$work/$label.out" 2>> "$work/$label.err" < /dev/null
    sleep 1.2
  done
}
launch_each tonelark "$helpers/sound_start" "$tone_hz"
for _ in $(seq 1 "$starts"); do
  launched=$EPOCHREALTIME
  echo "cw $launched $launched" >> "$work/keys.txt"
  echo e | cw --system=pulseaudio --wpm="$speed_wpm" --tone="$tone_hz" > /dev/null 2>> "$work/cw.err"
  sleep 1.2
done
sleep 0.5
stop_clocked_recording

summary() {
  sort -n | awk '{ v[NR] = $1 } END { printf "median %.2f ms, worst %.2f ms (best %.2f)", v[int((NR + 1) / 2)], v[NR], v[1] }'
}
echo "tonelark: opening the sound took $(awk '$1 == "open" { print $2 }' "$work/tonelark.out" | summary);" \
  "the dit was handed over $(awk '$1 == "keyed" { print $2 }' "$work/tonelark.out" | summary) after main()"
[ -s "$work/tonelark.err" ] && { echo "tonelark wrote to stderr:"; head -n 5 "$work/tonelark.err"; }
[ -s "$work/cw.err" ] && { echo "cw wrote to stderr:"; head -n 5 "$work/cw.err"; }
echo "from the launch to the first sample leaving the sink:"
"$helpers/key_latency_report" "$work/recording.f32" "$rate_hz" "$tone_hz" "$work/growth.txt" "$work/keys.txt"
