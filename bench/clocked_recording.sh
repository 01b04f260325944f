# shellcheck shell=bash
# Sourced by the benchmarks that time sound on the wall clock: a work
# folder cleaned up on exit (kept in BENCH_KEEP when set), a private sound
# server, and a recording of its sink whose growths bench/growth_log stamps,
# so key_latency_report can tie each sample to the wall clock.
#
#   clocked_requires HELPERS PROGRAM...
#                                    exits with a message unless the sound
#                                    server's packages are installed and
#                                    growth_log, key_latency_report (in
#                                    HELPERS) and each PROGRAM are built
#   clocked_work NAME                sets $work to a fresh folder; on exit
#                                    runs bench_extra_cleanup if defined,
#                                    then stops everything below
#   fail MESSAGE                     prints FAIL: MESSAGE and exits 1
#   start_clocked_recording HELPERS RATE_HZ
#                                    the server, growth_log (from HELPERS)
#                                    and the recorder at 1-ms blocks, into
#                                    $work/recording.f32 and $work/growth.txt
#   stop_clocked_recording           stops the growth log and the recorder

source "$(dirname "${BASH_SOURCE[0]}")/../tests/sound/private_sound_server.sh"

growth_pid=""

clocked_requires() {
  # (Callers hold helpers and rate_hz as read-only globals: no locals of those names.)
  local helper_dir=$1 missing program
  shift
  missing=$(sound_server_missing)
  [ -z "$missing" ] || { echo "needs the Debian packages:$missing (make setup installs them)"; exit 1; }
  for program in "$helper_dir/growth_log" "$helper_dir/key_latency_report" "$@"; do
    [ -x "$program" ] || { echo "missing $program: build it first"; exit 1; }
  done
}

clocked_work() {
  work=$(mktemp -d "/tmp/tonelark-$1.XXXXXX")
  trap clocked_cleanup EXIT
  trap 'exit 1' INT TERM HUP
}

clocked_cleanup() {
  declare -F bench_extra_cleanup > /dev/null && bench_extra_cleanup
  stop_clocked_recording
  stop_sound_server
  if [ -n "${BENCH_KEEP:-}" ]; then
    mkdir -p "$BENCH_KEEP" && cp -r "$work"/. "$BENCH_KEEP"/
  fi
  rm -rf "$work"
}

fail() { echo "FAIL: $*"; exit 1; }

start_clocked_recording() {
  local helper_dir=$1 sink_rate_hz=$2
  start_sound_server "$work" "$sink_rate_hz" || fail "no private sound server"
  : > "$work/recording.f32"
  "$helper_dir/growth_log" "$work/recording.f32" > "$work/growth.txt" &
  growth_pid=$!
  PULSE_LATENCY_MSEC=1 start_recorder "$work/recording.f32" || fail "no recording"
}

stop_clocked_recording() {
  stop_pid "$growth_pid"
  growth_pid=""
  stop_recorder
}
