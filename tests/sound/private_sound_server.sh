# Sourced by the scripts that record what the program sounds like: a private
# sound server with one null sink, in a folder of its own, with ALSA's
# default device (the one PortAudio opens) routed to it, and a recorder of
# the sink's monitor. Uses nothing of the machine's own audio, and runs the
# server the machine has: PulseAudio where it is installed, else PipeWire
# with its pulse server (the two are never installed for the test beside
# one another; see tests/sound/server_packages.sh).
#
#   sound_server_missing        prints the Debian packages that are missing
#   start_sound_server WORK RATE_HZ
#                               starts the server; exports the environment
#                               every client below WORK must run in
#   start_recorder FILE         records the sink (float32le mono, RATE_HZ)
#   stop_recorder, stop_sound_server
#   stop_pid PID                politely, then for good
#
# The caller's EXIT trap should call stop_recorder and stop_sound_server.

readonly sound_sink=tonelark_null
sound_server_pid=""
sound_helper_pids=""
sound_recorder_pid=""
sound_work=""
sound_rate_hz=""

sound_server_kind=""

# PulseAudio when its server is there, PipeWire when its pulse server is.
choose_sound_server() {
  if command -v pulseaudio >/dev/null; then
    sound_server_kind=pulseaudio
  elif command -v pipewire-pulse >/dev/null; then
    sound_server_kind=pipewire
  else
    sound_server_kind=""
  fi
}

sound_server_missing() {
  local missing=""
  choose_sound_server
  case "$sound_server_kind" in
    pulseaudio) ;;
    pipewire)
      command -v pipewire >/dev/null || missing+=" pipewire-bin"
      command -v wireplumber >/dev/null || missing+=" wireplumber"
      ;;
    *) missing+=" pulseaudio" ;;
  esac
  command -v parec >/dev/null && command -v pactl >/dev/null || missing+=" pulseaudio-utils"
  local plugin
  plugin=$(ls /usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so /usr/lib/alsa-lib/libasound_module_pcm_pulse.so \
             2>/dev/null | head -n 1)
  [ -n "$plugin" ] || missing+=" libasound2-plugins"
  printf '%s' "$missing"
}

stop_pid() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 0
}

# Returns 1 (with the server's log on stderr) when the server does not start.
start_sound_server() {
  sound_work=$1
  sound_rate_hz=$2
  mkdir -p "$sound_work/home/.config" "$sound_work/run/pulse"
  chmod 700 "$sound_work/run" "$sound_work/run/pulse"
  export HOME="$sound_work/home"
  export XDG_CONFIG_HOME="$sound_work/home/.config"
  export XDG_RUNTIME_DIR="$sound_work/run"
  export PULSE_RUNTIME_PATH="$sound_work/run/pulse"
  export PULSE_SERVER="unix:$sound_work/run/pulse/native"
  export PULSE_CLIENTCONFIG="$sound_work/client.conf"
  unset DISPLAY DBUS_SESSION_BUS_ADDRESS PULSE_SINK PULSE_SOURCE PULSE_COOKIE ALSA_CONFIG_PATH
  echo "autospawn = no" > "$PULSE_CLIENTCONFIG"
  cat > "$HOME/.asoundrc" <<'ASOUNDRC'
pcm.!default { type pulse }
ctl.!default { type pulse }
ASOUNDRC

  choose_sound_server
  if [ "$sound_server_kind" = pipewire ]; then
    start_pipewire || return 1
  else
    start_pulseaudio
  fi
  for _ in $(seq 1 100); do
    if ! kill -0 "$sound_server_pid" 2>/dev/null; then
      echo "the sound server did not start" >&2; tail -n 20 "$sound_work/server.log" >&2; return 1
    fi
    if pactl info > /dev/null 2>&1; then
      [ "$sound_server_kind" = pipewire ] && { add_pipewire_sink || return 1; }
      return 0
    fi
    sleep 0.1
  done
  echo "the sound server does not answer" >&2; tail -n 20 "$sound_work/server.log" >&2
  return 1
}

# One rate everywhere (sink, device, recording), so the samples recorded
# are the samples rendered, unresampled.
start_pulseaudio() {
  pulseaudio --system=false --daemonize=no --exit-idle-time=-1 --disallow-exit -n --use-pid-file=false \
    --disable-shm=yes --log-target=stderr --log-level=notice \
    --load="module-null-sink sink_name=$sound_sink rate=$sound_rate_hz channels=1 format=float32le" \
    --load="module-native-protocol-unix socket=$sound_work/run/pulse/native auth-anonymous=1" \
    > "$sound_work/server.log" 2>&1 &
  sound_server_pid=$!
}

# PipeWire, its session manager and its pulse server, all on sockets in the
# private folder; the pulse server's pid stands for the three.
start_pipewire() {
  export PIPEWIRE_RUNTIME_DIR="$sound_work/run"
  pipewire > "$sound_work/pipewire.log" 2>&1 &
  sound_helper_pids="$!"
  for _ in $(seq 1 100); do [ -S "$sound_work/run/pipewire-0" ] && break; sleep 0.05; done
  wireplumber > "$sound_work/wireplumber.log" 2>&1 &
  sound_helper_pids+=" $!"
  pipewire-pulse > "$sound_work/server.log" 2>&1 &
  sound_server_pid=$!
}

# The null sink, the default for every client, with the graph held at the
# recording's rate.
add_pipewire_sink() {
  pactl load-module module-null-sink sink_name=$sound_sink rate="$sound_rate_hz" channels=1 format=float32le \
    > /dev/null 2>> "$sound_work/server.log" || { echo "no null sink" >&2; return 1; }
  pactl set-default-sink "$sound_sink" 2>> "$sound_work/server.log"
  if command -v pw-metadata >/dev/null; then
    pw-metadata -n settings 0 clock.force-rate "$sound_rate_hz" > /dev/null 2>> "$sound_work/server.log"
  fi
  return 0
}

# Returns once the recording is running; 1 when it does not start.
start_recorder() {
  local file=$1
  parec --device="$sound_sink.monitor" --format=float32le --rate="$sound_rate_hz" --channels=1 --raw \
    > "$file" 2> "$sound_work/recorder.log" &
  sound_recorder_pid=$!
  for _ in $(seq 1 100); do
    [ "$(stat -c %s "$file")" -gt $((sound_rate_hz / 10 * 4)) ] && return 0
    if ! kill -0 "$sound_recorder_pid" 2>/dev/null; then
      echo "the recorder did not start" >&2; cat "$sound_work/recorder.log" >&2; return 1
    fi
    sleep 0.05
  done
  [ "$(stat -c %s "$file")" -gt 0 ] || { echo "the recorder records nothing" >&2; return 1; }
}

stop_recorder() { stop_pid "$sound_recorder_pid"; sound_recorder_pid=""; }
stop_sound_server() {
  stop_pid "$sound_server_pid"
  sound_server_pid=""
  local pid
  for pid in $sound_helper_pids; do stop_pid "$pid"; done
  sound_helper_pids=""
}
