# shellcheck shell=bash
# Sourced by the benchmarks that time sound on the wall clock: a work
# folder cleaned up on exit (kept in BENCH_KEEP when set), a private sound
# server, and a recording of its sink whose growths bench/growth_log stamps,
# so key_latency_report can tie each sample to the wall clock.
#
#   clocked_work NAME                sets $work to a fresh folder; on exit
#                                    runs bench_extra_cleanup if defined,
#                                    then stops everything below
#   fail MESSAGE                     prints FAIL: MESSAGE and exits 1
#   start_clocked_recording HELPERS RATE_HZ
#                                    the server, growth_log (from HELPERS)
#                                    and the recorder at 1-ms blocks, into
#                                    $work/recording.f32 and $work/growth.txt
#   stop_clocked_recording           stops the growth log and the recorder
#
# Needs tests/sound/private_sound_server.sh sourced first.

growth_pid=""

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
  local helpers=$1 rate_hz=$2
  start_sound_server "$work" "$rate_hz" || fail "no private sound server"
  : > "$work/recording.f32"
  "$helpers/growth_log" "$work/recording.f32" > "$work/growth.txt" &
  growth_pid=$!
  PULSE_LATENCY_MSEC=1 start_recorder "$work/recording.f32" || fail "no recording"
}

stop_clocked_recording() {
  stop_pid "$growth_pid"
  growth_pid=""
  stop_recorder
}
