#!/usr/bin/env bash
# CPU and memory of the real program with real sound (a private sound
# server), and of the peer cwcp on the same server: 60 s waiting in the main
# menu, then 60 s sending random characters. CPU is the share of one core
# from /proc/PID/stat (utime + stime, every thread) over each stretch; the
# sound server's own share is shown beside it, since a client that keeps a
# stream running makes the server work too. Memory is the peak resident set
# (VmHWM) at the end. Then the band conditions live: send keying a text
# under --conditions contest (noise, fading, three other stations, a fist),
# and copy under the same conditions waiting for an answer after its first
# group, when the stream rests as it does without them.
#
#   bench/cpu_memory.sh BUILD_DIR [SECONDS]     (60 s each stretch by default)
set -uo pipefail
build=$(cd "$1" && pwd)
readonly seconds=${2:-60}
readonly binary="$build/tonelark"
readonly rate_hz=44100 tone_hz=800 speed_wpm=20
readonly ticks_per_second=$(getconf CLK_TCK)

source "$(dirname "$0")/../tests/sound/private_sound_server.sh"
source "$(dirname "$0")/tmux_lib.sh"
missing=$(sound_server_missing)
[ -z "$missing" ] || { echo "needs the Debian packages:$missing (make setup installs them)"; exit 1; }
[ -x "$binary" ] || { echo "missing $binary: build $build first"; exit 1; }

work=$(mktemp -d /tmp/tonelark-cpu-memory.XXXXXX)
cleanup() {
  tmux_close
  stop_sound_server
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
fail() { echo "FAIL: $*"; exit 1; }

# utime + stime of every thread of PID, in clock ticks. The fields after the
# command name, which may hold blanks and even line ends, are counted from
# its closing bracket.
cpu_ticks() { tr '\n' ' ' < "/proc/$1/stat" | sed 's/.*) //' | awk '{ print $12 + $13 }'; }

# "TID TICKS NAME" for every thread of PID.
thread_ticks() {
  local task
  for task in /proc/"$1"/task/*; do
    [ -r "$task/stat" ] || continue
    echo "${task##*/} $(cpu_ticks "${task#/proc/}" 2> /dev/null || echo 0) $(tr -d '\n' < "$task/comm" 2> /dev/null)"
  done
}

peak_rss_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }

# What PID's resident set is made of now: anonymous and file pages, how many
# shared libraries are mapped, and the mappings that hold the most, summed
# by file (or [heap], [stack], anonymous).
memory_parts() {
  echo "    $(awk '/^RssAnon:/ { a = $2 } /^RssFile:/ { f = $2 } END { printf "anonymous %d kB, files %d kB", a, f }' \
                "/proc/$1/status"), $(awk '$6 ~ /\.so/ { print $6 }' "/proc/$1/maps" | sort -u | wc -l) shared libraries"
  awk '/^[0-9a-f]+-[0-9a-f]+ / { name = NF >= 6 ? $6 : "anonymous" }
       /^Rss:/ { rss[name] += $2 }
       END { for (name in rss) printf "%8d kB  %s\n", rss[name], name }' "/proc/$1/smaps" |
    sort -rn | head -n 6 | sed 's/^/    /'
}

# LABEL PID: the share of a core PID and the sound server take over the next
# `seconds`, then the share of each of PID's threads alive at the end.
measure_cpu() {
  local label=$1 pid=$2
  local program_from server_from wall_from program_to server_to wall_to wall
  program_from=$(cpu_ticks "$pid")
  server_from=$(cpu_ticks "$sound_server_pid")
  thread_ticks "$pid" > "$work/threads_from.txt"
  wall_from=$EPOCHREALTIME
  sleep "$seconds"
  program_to=$(cpu_ticks "$pid")
  server_to=$(cpu_ticks "$sound_server_pid")
  thread_ticks "$pid" > "$work/threads_to.txt"
  wall_to=$EPOCHREALTIME
  wall=$(awk -v a="$wall_from" -v b="$wall_to" 'BEGIN { print b - a }')
  awk -v label="$label" -v p=$((program_to - program_from)) -v s=$((server_to - server_from)) \
    -v hz="$ticks_per_second" -v wall="$wall" \
    'BEGIN { printf "%-31s CPU %6.3f %% of a core (sound server %6.3f %%) over %.1f s\n",
             label, 100 * p / hz / wall, 100 * s / hz / wall, wall }'
  awk -v hz="$ticks_per_second" -v wall="$wall" '
    NR == FNR { from[$1] = $2; next }
    { name = NF >= 3 ? $3 : "(unnamed)"; for (i = 4; i <= NF; ++i) name = name " " $i
      printf "    thread %-16s %6.3f %%\n", name, 100 * ($2 - from[$1]) / hz / wall }' \
    "$work/threads_from.txt" "$work/threads_to.txt"
}

start_sound_server "$work" "$rate_hz" || fail "no private sound server"

mkdir "$work/tonelark"
tonelark_open "$work/tonelark" "$binary" || fail "the program did not reach its menu"
screen_text | grep -qF "Sound is off" && fail "the program found no sound device"
pid=$(pane_pid)
measure_cpu "tonelark waiting in the menu" "$pid"
tonelark_menu_item 8
wait_for "press key to begin" || fail "no random characters"
keys x
wait_for "press key to exit" || fail "random characters did not start"
sleep 1.5  # the pause before the first group
measure_cpu "tonelark sending (item 8)" "$pid"
echo "tonelark peak RSS (VmHWM)       $(peak_rss_kb "$pid") kB; resident now:"
memory_parts "$pid"
keys x
tmux_close

cwcp_open --system=pulseaudio --wpm="$speed_wpm" --tone="$tone_hz" || fail "cwcp did not start"
pid=$(pane_pid)
measure_cpu "cwcp waiting in its menu" "$pid"
cwcp_mode "Alphanum Groups" || fail "no Alphanum Groups in cwcp"
wait_for "Sending" || fail "cwcp did not start sending"
measure_cpu "cwcp sending (Alphanum Groups)" "$pid"
echo "cwcp peak RSS (VmHWM)           $(peak_rss_kb "$pid") kB; resident now:"
memory_parts "$pid"
tmux_close

# The band conditions, live.
mkdir "$work/conditions"
cp -n "$tonelark_data"/* "$work/conditions"/
for _ in $(seq 200); do echo "CQ CQ DE K1ABC K1ABC K PARIS TEST 73"; done > "$work/conditions/long.txt"
tmux_open 80 25 "env -C '$work/conditions' '$binary' send --conditions contest --seed 1 long.txt"
wait_for "CQ" || fail "send did not start"
sleep 1
measure_cpu "send --conditions contest" "$(pane_pid)"
tmux_close
tmux_open 80 25 "env -C '$work/conditions' XDG_DATA_HOME='$work/conditions' '$binary' copy --conditions contest --seed 1 --groups 5"
wait_for "Press a key to begin" || fail "copy did not start"
keys x
sleep 8  # the first group, keyed, then the wait for its answer
measure_cpu "copy --conditions contest waiting" "$(pane_pid)"
