#!/usr/bin/env bash
# How long a sound server that does not answer holds Tonelark up: a private
# sound server is started and then stopped (SIGSTOP: its socket is there and
# takes connections, but nothing answers), with ALSA's default device routed
# to it through ALSA's pulse plugin, as on a desktop. Five times each, it
# times how long opening the sound takes (bench/sound_start), how long the
# trainer takes to show its title screen (in tmux), and how long
# `tonelark send` takes to give up. The server goes on again at the end.
#
#   bench/stopped_server.sh BUILD_DIR     (BUILD_DIR holds tonelark and bench/)
set -uo pipefail
build=$(cd "$1" && pwd)
readonly binary="$build/tonelark" helpers="$build/bench" runs=5
data="$(cd "$(dirname "$0")/.." && pwd)/data"

source "$(dirname "$0")/../tests/sound/private_sound_server.sh"
missing=$(sound_server_missing)
command -v tmux > /dev/null || missing+=" tmux"
[ -z "$missing" ] || { echo "needs the Debian packages:$missing (make bench-setup installs them)"; exit 1; }

work=$(mktemp -d /tmp/tonelark-stopped.XXXXXX)
socket="tonelark-stopped-$$"
cleanup() {
  tmux -L "$socket" kill-server 2> /dev/null
  [ -n "$sound_server_pid" ] && kill -CONT "$sound_server_pid" 2> /dev/null
  stop_sound_server
  rm -rf "$work"
}
trap cleanup EXIT
# A fresh stopped server for every measure: a stopped server's queue of
# connections fills up, after which connecting fails at once.
stopped_server() {
  if [ -n "$sound_server_pid" ]; then
    kill -CONT "$sound_server_pid"
    stop_sound_server
  fi
  start_sound_server "$work/server" 44100 || exit 1
  kill -STOP "$sound_server_pid"
}

ms_since() { awk -v from="$1" -v to="$EPOCHREALTIME" 'BEGIN { printf "%.0f", (to - from) * 1000 }'; }
summary() { sort -n | awk '{ v[NR] = $1 } END { printf "median %d ms, worst %d ms", v[int((NR + 1) / 2)], v[NR] }'; }

open_ms=() title_ms=() send_ms=()
for i in $(seq 1 "$runs"); do
  stopped_server
  started=$EPOCHREALTIME
  env -u TONELARK_SOUND "$helpers/sound_start" 800 > /dev/null 2> "$work/open.err"
  open_ms+=("$(ms_since "$started")")

  stopped_server
  mkdir -p "$work/run$i"
  cp "$data"/* "$work/run$i"/
  started=$EPOCHREALTIME
  tmux -L "$socket" -f /dev/null new-session -d -s "t$i" -x 100 -y 30 \
    "cd '$work/run$i' && exec env -u TONELARK_SOUND '$binary'"
  until tmux -L "$socket" capture-pane -p -t "t$i" 2> /dev/null | grep -q "THE Premier Morse Code Trainer"; do
    sleep 0.01
  done
  title_ms+=("$(ms_since "$started")")
  tmux -L "$socket" kill-session -t "t$i"

  stopped_server
  started=$EPOCHREALTIME
  echo e | (cd "$work" && env -u TONELARK_SOUND "$binary" send > /dev/null 2> "$work/send.err")
  send_ms+=("$(ms_since "$started")")
done

echo "opening the sound: $(printf '%s\n' "${open_ms[@]}" | summary) ($(cat "$work/open.err"))"
echo "launch to the title screen: $(printf '%s\n' "${title_ms[@]}" | summary)"
echo "tonelark send giving up: $(printf '%s\n' "${send_ms[@]}" | summary) ($(cat "$work/send.err"))"
