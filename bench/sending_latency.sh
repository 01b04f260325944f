#!/usr/bin/env bash
# Key-down to sidetone latency of `tonelark key` in a terminal emulator that
# reports key releases: kitty on a private X server, Space pressed and let go
# by xdotool at random moments, each press stamped on the wall clock, and a
# recording of a private sound server's sink tied to the same clock (as
# bench/key_latency.sh does for the keyboard keyer). Prints the median and
# worst of 40 presses, after a check of how soon a reader in kitty has a
# press once xdotool returns: the floor under any program's figure.
#
#   bench/sending_latency.sh BUILD_DIR     (BUILD_DIR holds tonelark and bench/)
set -uo pipefail
build=$(cd "$1" && pwd)
readonly binary="$build/tonelark" helpers="$build/bench"
readonly rate_hz=44100 tone_hz=800 presses=40 check_presses=20

source "$(dirname "$0")/clocked_recording.sh"
clocked_requires "$helpers" "$binary"
for tool in Xvfb kitty xdotool; do
  command -v "$tool" > /dev/null || { echo "needs $tool (make setup-test installs it)"; exit 1; }
done

xvfb_pid=""
kitty_pid=""
bench_extra_cleanup() {
  stop_pid "$kitty_pid"
  stop_pid "$xvfb_pid"
}
clocked_work sending-latency

summary_ms() {
  sort -n | awk '{ v[NR] = $1 } END { printf "median %.2f ms (%.2f to %.2f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
start_clocked_recording "$helpers" "$rate_hz"
export DISPLAY=":$(cat "$work/display")"

# kitty running COMMAND, focused.
kitty_open() {
  kitty --config NONE -o remember_window_size=no -o initial_window_width=90c -o initial_window_height=28c \
    -o enable_audio_bell=no sh -c "$1" > "$work/kitty.log" 2>&1 &
  kitty_pid=$!
  local window=""
  for _ in $(seq 100); do
    window=$(xdotool search --pid "$kitty_pid" 2> /dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no kitty window"
  xdotool windowfocus --sync "$window"
  sleep 1.5
}

# LABEL COUNT LOG: COUNT presses of Space held 0.15 s, 0.6 to 1.2 s apart.
press_timed() {
  local label=$1 count=$2 log=$3 before after wait_ms
  for _ in $(seq 1 "$count"); do
    wait_ms=$((600 + RANDOM % 601))
    sleep "$((wait_ms / 1000)).$(printf '%03d' $((wait_ms % 1000)))"
    before=$EPOCHREALTIME
    xdotool keydown --delay 0 space
    after=$EPOCHREALTIME
    echo "$label $before $after" >> "$log"
    sleep 0.15
    xdotool keyup --delay 0 space
  done
  sleep 2
}

# The key clock: a reader in kitty, with the flags pushed, stamps each press.
cat > "$work/stamp_presses.sh" << STAMP
stty raw -echo
printf '\033[>10u'
while IFS= read -r -d u event; do
  case "\$event" in *'[32'*':3') ;; *'[32') echo "\$EPOCHREALTIME" >> '$work/arrivals.txt' ;; *'[27') break ;; esac
done
printf '\033[<u'
STAMP
kitty_open "bash '$work/stamp_presses.sh'"
press_timed check "$check_presses" "$work/check.txt"
xdotool key Escape
sleep 0.5
stop_pid "$kitty_pid"
paste -d ' ' "$work/check.txt" "$work/arrivals.txt" |
  awk 'NF == 4 { printf "%.3f %.3f\n", ($3 - $2) * 1000, ($4 - $3) * 1000 }' > "$work/check_ms.txt"
echo "key clock: xdotool keydown takes $(cut -d' ' -f1 "$work/check_ms.txt" | summary_ms);" \
  "a reader in kitty has the press $(cut -d' ' -f2 "$work/check_ms.txt" | summary_ms) after it returns"

mkdir -p "$work/tonelark"
kitty_open "cd '$work/tonelark' && env -u TONELARK_SOUND HOME='$work/tonelark' '$binary' key --hz $tone_hz"
press_timed tonelark "$presses" "$work/keys.txt"
xdotool key Escape
sleep 0.5
xdotool key Return
sleep 0.5
stop_pid "$kitty_pid"
kitty_pid=""
sleep 0.5
stop_clocked_recording
"$helpers/key_latency_report" "$work/recording.f32" "$rate_hz" "$tone_hz" "$work/growth.txt" "$work/keys.txt"
