#!/usr/bin/env bash
# No sound anywhere, as on a machine without a sound card or server: ALSA
# reads a configuration of this test's own in place of the system's, which
# names only a card that does not exist (so not even a real card opens), the
# sound server's socket is missing and never autospawned, and no JACK server
# is there or started. The program must still start, say once on the title
# screen that sound is off, let no sound library's messages reach the screen
# (its stderr is the terminal, as a learner's would be), key typed letters in
# Keyboard Mode, and end with status 0 through EXIT.
#
#   no_sound.sh BINARY DATA
set -euo pipefail
source "$(dirname "$0")/lib.sh"
smoke_init "$1" "$2"

quiet="$work/quiet"
mkdir -p "$quiet/home/.config" "$quiet/run"
chmod 700 "$quiet/run"
cat > "$quiet/alsa.conf" <<'ALSA'
pcm.!default { type hw card 97 }
ctl.!default { type hw card 97 }
ALSA
echo "autospawn = no" > "$quiet/pulse-client.conf"

# A line that is not the program's own: what the sound libraries say.
readonly chatter='alsa|pcm|snd_|portaudio|jack|pulse|cannot|error|warning|fail'
check_no_chatter() {
  local lines
  lines=$(screen_text | grep -v "Sound is off" | grep -iE "$chatter" || true)
  [ -z "$lines" ] || fail "sound library messages on the screen: $lines"
}

start_program run -u TONELARK_SOUND -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u PULSE_SINK -u PULSE_COOKIE \
  HOME="$quiet/home" XDG_CONFIG_HOME="$quiet/home/.config" XDG_RUNTIME_DIR="$quiet/run" \
  ALSA_CONFIG_PATH="$quiet/alsa.conf" \
  PULSE_SERVER="unix:$quiet/run/no-server" PULSE_RUNTIME_PATH="$quiet/run" \
  PULSE_CLIENTCONFIG="$quiet/pulse-client.conf" \
  JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER="tonelark-smoke-none-$$"

wait_for "THE Premier Morse Code Trainer"
wait_for "Sound is off:"
notices=$(screen_text | grep -c "Sound is off" || true)
[ "$notices" = 1 ] || fail "the sound notice shows $notices times"
check_no_chatter
screen_text | grep -o "Sound is off.*" | sed 's/ *$//'

wait_for "Tonelark 3.01 - MAIN MENU"
check_no_chatter
keys Home Enter
wait_for "Tonelark Plus keyboard keyer"
typed "CQ DE"
wait_for "CQ DE"
check_no_chatter
! on_screen "Sound is off" || fail "the sound notice shows again"
keys "="
wait_for "Tonelark 3.01 - MAIN MENU"
keys End Enter
wait_for_exit
[ "$status" = 0 ] || fail "exit status $status"
check_terminal_given_back
echo "smoke: without sound the program says so once, keys silently and ends with 0"
