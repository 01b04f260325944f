#!/usr/bin/env bash
# Sending practice in a real terminal emulator that reports key releases:
# kitty on a private X server, Space pressed and released by xdotool in the
# pattern of a short text at 12 wpm. Checks that the text was decoded, that
# the sidetone recorded from a private sound server lasted as each press was
# held, and that the terminal is given back with the keyboard flags popped
# after Esc, Ctrl-C, SIGTERM and SIGHUP. One SKIPPED line, status 77, where
# the emulator or the sound server cannot run.
#
# Usage: tests/emulator/key_releases.sh TONELARK SOUND_TONE_LIST
set -uo pipefail
tonelark=$(realpath "$1")
tone_list=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../sound/private_sound_server.sh
. "$here/../sound/private_sound_server.sh"

for tool in Xvfb kitty xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
done
missing=$(sound_server_missing)
[ -z "$missing" ] || { echo "SKIPPED: no private sound server (missing:$missing)"; exit 77; }

readonly rate_hz=48000 tone_hz=700 wpm=12
readonly dit=0.1 dah=0.3 letter_gap=0.3 word_more=0.4  # seconds at 12 wpm
readonly text="PARIS TEST"
work=$(mktemp -d /tmp/tonelark-emulator-XXXXXX)
xvfb_pid=""
kitty_pid=""
cleanup() {
  [ -z "$kitty_pid" ] || stop_pid "$kitty_pid"
  stop_recorder
  stop_sound_server
  [ -z "$xvfb_pid" ] || stop_pid "$xvfb_pid"
  [ -n "${TONELARK_EMULATOR_KEEP:-}" ] && cp -r "$work" "$TONELARK_EMULATOR_KEEP"
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "SKIPPED: Xvfb did not start"; exit 77; }
start_sound_server "$work" "$rate_hz" || fail "no private sound server"
export DISPLAY=":$(cat "$work/display")"  # after the sound server's clean environment

screen_text() { kitty @ --to "unix:$work/kitty.sock" get-text 2>/dev/null; }
wait_for() {  # TEXT SECONDS: until the screen shows TEXT
  local until=$((SECONDS + $2))
  while [ "$SECONDS" -le "$until" ]; do
    screen_text | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

# kitty runs a shell that starts tonelark key, notes its status, then reads
# lines with cat -v: keys typed after the end show whether the keyboard
# flags were popped (a plain "a", not "^[[97u").
start_kitty() {  # NAME
  rm -f "$work/kitty.sock" "$work/pid" "$work/status"
  kitty --config NONE -o allow_remote_control=yes -o remember_window_size=no \
    -o initial_window_width=90c -o initial_window_height=28c -o enable_audio_bell=no \
    --listen-on "unix:$work/kitty.sock" sh -c "
      cd '$work' && env -u TONELARK_SOUND HOME='$work' XDG_DATA_HOME='$work/data' \
        '$tonelark' key --wpm $wpm --hz $tone_hz 2>'$work/$1.err' &
      echo \$! > '$work/pid'; wait \$!; echo \$? > '$work/status'; printf 'ENDED\n'; exec cat -v" \
    >"$work/kitty-$1.log" 2>&1 &
  kitty_pid=$!
  wait_for "Esc ends the session." 20 || fail "$1: the session did not start in kitty"
  window=$(xdotool search --pid "$kitty_pid" | head -n 1)
  [ -n "$window" ] || fail "$1: no kitty window"
  xdotool windowfocus --sync "$window"
}

# The terminal after an end: its status, and a line typed comes back plain.
check_given_back() {  # NAME STATUS
  wait_for "ENDED" 10 || fail "$1: tonelark did not end"
  [ "$(cat "$work/status")" = "$2" ] || fail "$1: status $(cat "$work/status"), wanted $2"
  xdotool type --delay 20 "a"
  xdotool key Return
  sleep 0.3
  if screen_text | grep -q '\[97'; then
    fail "$1: the keyboard flags were left pushed: $(screen_text | grep '\[97')"
  fi
  screen_text | sed -n '/ENDED/,$p' | grep -qx "a *" || fail "$1: the typed line did not come back"
  stop_pid "$kitty_pid"
  kitty_pid=""
}

# The presses of the text as an xdotool command chain, and their lengths.
declare -A patterns=([P]=".--." [A]=".-" [R]=".-." [I]=".." [S]="..." [T]="-" [E]=".")
chain=()
held=()
for ((i = 0; i < ${#text}; i++)); do
  c=${text:i:1}
  if [ "$c" = " " ]; then
    chain+=(sleep "$word_more")
    continue
  fi
  p=${patterns[$c]}
  for ((e = 0; e < ${#p}; e++)); do
    length=$dit
    [ "${p:e:1}" = "-" ] && length=$dah
    held+=("$length")
    chain+=(keydown space sleep "$length" keyup space)
    if ((e + 1 < ${#p})); then chain+=(sleep "$dit"); else chain+=(sleep "$letter_gap"); fi
  done
done

# Esc: the text decoded, the sidetone as held.
start_kitty esc
start_recorder "$work/key.f32" || fail "no recording"
sleep 0.3
xdotool "${chain[@]}"
wait_for "$text" 3 || fail "the text was not decoded; the screen: $(screen_text | grep -v '^ *$')"
xdotool key Escape
wait_for "Your speed" 5 || fail "no summary after Esc"
xdotool key Return
sleep 0.3
stop_recorder
check_given_back esc 0
grep -q "kind=sending" "$work/data/tonelark/copy-history" || fail "no history line of the session"

mapfile -t tones < <("$tone_list" "$work/key.f32" "$rate_hz" "$tone_hz")
[ "${#tones[@]}" = "${#held[@]}" ] || fail "${#tones[@]} tones heard for ${#held[@]} presses: ${tones[*]}"
# The presses are timed by xdotool and the X server, not to the sample:
# each tone lasts as its press within 15 ms, and sounds at the pitch keyed.
for i in "${!held[@]}"; do
  read -r rise fall hz _ <<<"${tones[$i]}"
  awk -v r="$rise" -v f="$fall" -v want="${held[$i]}" -v hz="$hz" -v tone="$tone_hz" \
    'BEGIN { d = f - r - want; if (d < 0) d = -d; h = hz - tone; if (h < 0) h = -h; exit !(d <= 0.015 && h <= 2) }' ||
    fail "tone $i: ${tones[$i]}, wanted ${held[$i]} s at $tone_hz Hz; all: $(printf "%s; " "${tones[@]}")"
done

# Ctrl-C, SIGTERM, SIGHUP while a key is held.
start_kitty ctrl-c
xdotool keydown space sleep 0.2 key ctrl+c keyup space
check_given_back ctrl-c 130
for signal in TERM HUP; do
  start_kitty "$signal"
  kill -s "$signal" "$(cat "$work/pid")"
  check_given_back "$signal" $((128 + $(kill -l "$signal")))
done
echo "key releases in kitty: ok"
