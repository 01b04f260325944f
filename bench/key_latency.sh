#!/usr/bin/env bash
# Key-to-sound latency of the real program in its keyboard keyer, and of the
# peer cwcp in its keyboard mode, through a private sound server: keys typed
# into tmux at random moments, each stamped on the wall clock, and a
# recording of the server's sink whose samples are tied to the same clock.
# Prints the median and the worst of 50 keys for each.
#
#   bench/key_latency.sh BUILD_DIR     (BUILD_DIR holds tonelark and bench/)
#
# The clocks. A key counts as pressed when `tmux send-keys` returns (bash's
# EPOCHREALTIME, CLOCK_REALTIME): a check before the programs run shows how
# soon a reader in the pane gets the byte after that moment. The recorder's
# source is asked for 1 ms blocks (PULSE_LATENCY_MSEC for the recorder
# alone), which also runs the null sink at 1 ms, so the monitor hands each
# block over about as soon as the sink renders it. growth_log stamps every
# growth of the recording file on the same wall clock; the earliest
# (stamp - samples / rate) among the growths within a second of a sample
# gives that sample's wall time (see key_latency_report.cpp; the sink's
# sample count drifts from the wall clock by a fraction of a millisecond a
# second, so one line for the whole recording would not do). So each figure
# is: key in the terminal -> the tone's first sample leaving the sink. A
# sound card would add its own output latency, the same for both programs.
set -uo pipefail
build=$(cd "$1" && pwd)
readonly binary="$build/tonelark" helpers="$build/bench"
readonly rate_hz=44100 tone_hz=800 speed_wpm=20 keys_per_program=50 check_keys=20

source "$(dirname "$0")/clocked_recording.sh"
source "$(dirname "$0")/tmux_lib.sh"
clocked_requires "$helpers" "$binary"

bench_extra_cleanup() { tmux_close; }
clocked_work key-latency

# A column of milliseconds: its median and range.
summary_ms() {
  sort -n | awk '{ v[NR] = $1 } END { printf "median %.2f ms (%.2f to %.2f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

# What the sound server holds queued for the one playing stream, as it says.
stream_buffer() {
  pactl list sink-inputs | awk -F': ' '/Buffer Latency/ { printf "%.1f ms", $2 / 1000 }'
}

# LABEL COUNT LOG KEY...: COUNT sends of one of the KEYs at random, 0.6 to
# 1.5 s apart (a tone ends before the next key), "LABEL BEFORE AFTER" each.
send_timed_keys() {
  local label=$1 count=$2 log=$3
  shift 3
  local choices=("$@") before after wait_ms
  for _ in $(seq 1 "$count"); do
    wait_ms=$((600 + RANDOM % 901))
    sleep "$((wait_ms / 1000)).$(printf '%03d' $((wait_ms % 1000)))"
    before=$EPOCHREALTIME
    keys "${choices[RANDOM % ${#choices[@]}]}"
    after=$EPOCHREALTIME
    echo "$label $before $after" >> "$log"
  done
  sleep 2  # the last tone, and nothing else, in the last key's window
}

start_clocked_recording "$helpers" "$rate_hz"

# The key clock: a pane that stamps each byte as it reads it.
cat > "$work/stamp_keys.sh" <<STAMP
stty raw -echo
while IFS= read -r -n 1 _; do echo "\$EPOCHREALTIME" >> '$work/arrivals.txt'; done
STAMP
tmux_open 80 25 "bash '$work/stamp_keys.sh'"
sleep 0.5
for _ in $(seq 1 "$check_keys"); do
  sleep 0.3
  before=$EPOCHREALTIME
  keys E
  echo "check $before $EPOCHREALTIME" >> "$work/check.txt"
done
sleep 0.3
tmux_close
paste -d ' ' "$work/check.txt" "$work/arrivals.txt" |
  awk '{ printf "%.3f %.3f\n", ($3 - $2) * 1000, ($4 - $3) * 1000 }' > "$work/check_ms.txt"
echo "key clock: send-keys takes $(cut -d' ' -f1 "$work/check_ms.txt" | summary_ms);" \
  "a reader in the pane has the key $(cut -d' ' -f2 "$work/check_ms.txt" | summary_ms) after it returns"

mkdir "$work/tonelark"
tonelark_open "$work/tonelark" "$binary" || fail "the program did not reach its menu"
screen_text | grep -qF "Sound is off" && fail "the program found no sound device"
tonelark_menu_item 1
wait_for "keyboard keyer" || fail "no keyboard keyer"
sleep 1
echo "tonelark: its stream has $(stream_buffer) queued in the sound server while it waits for a key"
send_timed_keys tonelark "$keys_per_program" "$work/keys.txt" E T
tmux_close

# The peer, on the same server through PulseAudio, at the same pitch and speed.
cwcp_open --system=pulseaudio --wpm="$speed_wpm" --tone="$tone_hz" || fail "cwcp did not start"
sleep 2  # its stream is opened at start; let it settle like the program's
cwcp_mode Keyboard || fail "no keyboard mode in cwcp"
wait_for "Sending" || fail "cwcp's keyboard mode did not start"
sleep 1
echo "cwcp: its stream has $(stream_buffer) queued in the sound server while it waits for a key"
send_timed_keys cwcp "$keys_per_program" "$work/keys.txt" E T
tmux_close

sleep 0.5
stop_clocked_recording
"$helpers/key_latency_report" "$work/recording.f32" "$rate_hz" "$tone_hz" "$work/growth.txt" "$work/keys.txt"
