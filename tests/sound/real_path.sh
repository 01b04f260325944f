#!/usr/bin/env bash
# What a learner hears, end to end. Starts a private sound server with a null
# sink in a folder of its own, routes ALSA's default device (the one the
# program's PortAudio opens) to it, records the sink's monitor while the real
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
readonly sink=tonelark_null

missing=""
command -v pulseaudio >/dev/null || missing+=" pulseaudio"
command -v parec >/dev/null && command -v pactl >/dev/null || missing+=" pulseaudio-utils"
plugin=$(ls /usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so /usr/lib/alsa-lib/libasound_module_pcm_pulse.so \
           2>/dev/null | head -n 1)
[ -n "$plugin" ] || missing+=" libasound2-plugins"
if [ -n "$missing" ]; then
  echo "SKIPPED: the real sound path test needs the Debian packages:$missing (make setup installs them)"
  exit 77
fi

started=$(date +%s.%N)
work=$(mktemp -d /tmp/tonelark-sound.XXXXXX)
server_pid=""
recorder_pid=""
stop() {  # stop PID: politely, then for good
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 0
}
# TONELARK_SOUND_KEEP=folder keeps the recording and the logs there.
cleanup() {
  stop "$recorder_pid"
  stop "$server_pid"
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

# Everything the server and its clients look at lives in $work.
mkdir -p "$work/home/.config" "$work/run/pulse"
chmod 700 "$work/run" "$work/run/pulse"
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/home/.config"
export XDG_RUNTIME_DIR="$work/run"
export PULSE_RUNTIME_PATH="$work/run/pulse"
export PULSE_SERVER="unix:$work/run/pulse/native"
export PULSE_CLIENTCONFIG="$work/client.conf"
unset DISPLAY DBUS_SESSION_BUS_ADDRESS PULSE_SINK PULSE_SOURCE PULSE_COOKIE ALSA_CONFIG_PATH
echo "autospawn = no" > "$PULSE_CLIENTCONFIG"
cat > "$HOME/.asoundrc" <<'EOF'
pcm.!default { type pulse }
ctl.!default { type pulse }
EOF

# One rate everywhere (sink, device, recording), so the samples recorded are
# the samples rendered, unresampled.
pulseaudio --system=false --daemonize=no --exit-idle-time=-1 --disallow-exit -n --use-pid-file=false \
  --disable-shm=yes --log-target=stderr --log-level=notice \
  --load="module-null-sink sink_name=$sink rate=$rate_hz channels=1 format=float32le" \
  --load="module-native-protocol-unix socket=$work/run/pulse/native auth-anonymous=1" \
  > "$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do
  kill -0 "$server_pid" 2>/dev/null || fail "the sound server did not start"
  pactl info > /dev/null 2>&1 && break
  sleep 0.1
done
pactl info > /dev/null 2>&1 || fail "the sound server does not answer"

parec --device="$sink.monitor" --format=float32le --rate=$rate_hz --channels=1 --raw \
  > "$work/recording.f32" 2> "$work/recorder.log" &
recorder_pid=$!
for _ in $(seq 1 100); do
  [ "$(stat -c %s "$work/recording.f32")" -gt $((rate_hz / 10 * 4)) ] && break
  kill -0 "$recorder_pid" 2>/dev/null || fail "the recorder did not start"
  sleep 0.05
done
[ "$(stat -c %s "$work/recording.f32")" -gt 0 ] || fail "the recorder records nothing"

timeout 60 "$keyer" "$tone_hz" "$speed_wpm" "$text" > "$work/keyer.out" 2> "$work/keyer.err"
keyer_status=$?
sleep 0.3
stop "$recorder_pid"
recorder_pid=""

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
