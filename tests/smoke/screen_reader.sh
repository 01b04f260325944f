#!/usr/bin/env bash
# What a screen reader or a braille display meets on the real program in a
# real terminal (tmux), silent:
# - the terminal's cursor on the focused thing of every kind of screen (the
#   title, the menu's bar, each list, each prompt, a message window, the
#   keyer's echo, a copy question, the copy summary), hidden or not;
# - not one byte written while nothing changes: waiting in the main menu, in
#   a paused Send text file and in a copy question;
# - plain mode: a whole copy session and `tonelark stats` with no box
#   drawing or block character, no colour, and every mark said in words.
#
#   screen_reader.sh BINARY DATA
set -euo pipefail
source "$(dirname "$0")/lib.sh"
smoke_init "$1" "$2"

# The picture's column C is the pane's column C + 9 (columns count from 0).
readonly picture_left=9

cursor_now() { tm display -p -t "$session" '#{cursor_x},#{cursor_y}'; }
cursor_is() { [ "$(cursor_now)" = "$1" ]; }

# cursor_at WHAT ROW COL: waits until the cursor stands on the picture's
# (ROW, COL).
cursor_at() {
  local want="$(($3 + picture_left)),$(($2 + smoke_picture_shift))"
  for _ in $(seq 1 100); do
    cursor_is "$want" && return 0
    sleep 0.1
  done
  fail "$1: the cursor is at $(cursor_now) (pane x,y), not at $want"
}

# The pane's column and line of the first letter of TEXT, as x,y.
spot_of() {
  local LC_ALL=C.UTF-8 y=0 line prefix
  while IFS= read -r line; do
    if [[ $line == *"$1"* ]]; then
      prefix=${line%%"$1"*}
      echo "${#prefix},$y"
      return
    fi
    y=$((y + 1))
  done < <(screen_text)
}

# quiet_for WHAT SECONDS: nothing at all reaches the terminal meanwhile.
quiet_for() {
  local out
  out="$run/written-$(date +%s%N)"
  tm pipe-pane -t "$session" -o "cat > '$out'"
  sleep "$2"
  tm pipe-pane -t "$session"
  sleep 0.2
  local bytes
  bytes=$(wc -c < "$out")
  [ "$bytes" = 0 ] || fail "$1: $bytes bytes written in $2 s with nothing new: $(cat -v "$out" | head -c 300)"
}

# --- the trainer -------------------------------------------------------------
start_program trainer TONELARK_SOUND=off
printf 'PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS\r\n' > "$run/PARIS.TXT"

wait_for "THE Premier Morse Code Trainer"
cursor_at "title: the sound notice" 25 1

wait_for "Tonelark 3.01 - MAIN MENU"
cursor_at "main menu, bar on Keyboard Mode" 9 28
keys Down
cursor_at "main menu, bar on Default Parameters" 10 28
keys End
cursor_at "main menu, bar on EXIT" 17 28
keys Home
cursor_at "main menu, bar back on Keyboard Mode" 9 28
quiet_for "waiting in the main menu" 3

keys Down Down Enter
wait_for "Tonelark 3.01 - Tutor mode"
cursor_at "tutor list, bar on the first group" 9 25
keys Down
cursor_at "tutor list, bar on the second group" 10 25
keys Up Enter
wait_for "Group One Practice"
cursor_at "lesson list, bar on the first lesson" 9 30
keys Down Enter
wait_for "Press enter to begin - <ESC> during session for menu?"
cursor_at "the lesson's prompt" 3 55
keys Enter
sleep 0.5
keys Escape
wait_for "Tonelark 3.01 - Tutor mode"
keys End Enter

wait_for "Tonelark 3.01 - MAIN MENU"
keys Home Down Enter
wait_for "Tonelark 3.01 - DEFAULT PARAMETERS"
cursor_at "parameters list, bar on Speed" 10 23
keys Enter
wait_for "New Speed Default<5-99>?"
cursor_at "the speed prompt" 12 52
typed 20
keys Enter
sleep 0.5
keys End Enter
wait_for "Make changes permanent <y/N>?"
cursor_at "the save question" 12 54
keys n

wait_for "Tonelark 3.01 - MAIN MENU"
keys Home Down Down Down Down Enter
wait_for "File to send( return to list)?"
cursor_at "the file-name prompt" 13 49
typed NOSUCH.TXT
keys Enter
wait_for "FILE DOES NOT EXIST"
cursor_at "the message window" 13 30

wait_for "Tonelark 3.01 - MAIN MENU"
keys Home Down Down Down Down Enter
wait_for "File to send( return to list)?"
typed PARIS.TXT
keys Enter
wait_for "Press key to begin"
cursor_at "the window before the send" 12 31
keys x
wait_for "press any key to pause"
wait_for_sent_beyond 3
keys x
echo_stands() {
  local before
  before=$(sent_text)
  sleep 0.6
  [ "$(sent_text)" = "$before" ]
}
wait_until "the send paused" echo_stands
last=$(picture_rows 4 4 | sed 's/ *$//')
cursor_at "the paused send, on the newest character echoed" 4 $((${#last} - picture_left - 1))
quiet_for "a paused send" 3
keys x
sleep 0.3
keys Escape

wait_for "Tonelark 3.01 - MAIN MENU"
keys Home Enter
wait_for "Tonelark Plus keyboard keyer"
typed E
wait_for_sent_beyond 0
cursor_at "the keyer, on the E echoed" 4 1
typed T
wait_for_sent_beyond 1
cursor_at "the keyer, on the T echoed" 4 2
typed "="
wait_for "Tonelark 3.01 - MAIN MENU"
keys End Enter
wait_for_exit
[ "$status" = 0 ] || fail "the trainer ended with status $status"

# --- copy practice on the full screen -----------------------------------------
# start_with NAME COMMAND...: as start_program, for a command of its own.
start_with() {
  session=$1
  shift
  run="$work/$session"
  mkdir -p "$run"
  cp "$data"/* "$run"/
  # shellcheck disable=SC2016  # expanded by the pane's bash
  tm new-session -d -s "$session" -x 100 -y 30 \
    bash -c 'source "$0" && pane_main "$@"' "$smoke_lib" "$run" \
    env TONELARK_SOUND=off XDG_DATA_HOME="$work/data-home" "$@"
}

mkdir -p "$work/data-home"
start_with copy "$binary" copy --chars E --groups 2
wait_for "Press a key to begin."
cursor_at "the copy opening page" 10 23
keys x
wait_for "group 1 of 2"
answer_open() { [ "$(pane_flag cursor_flag)" = 1 ]; }
wait_until "the answer's cursor shown" answer_open
cursor_at "the copy question" 6 2
quiet_for "a copy question waiting for its answer" 3
typed EEEEE
wait_for "group 2 of 2"
typed EEEEE
wait_for "Copy speed:"
summary=$(spot_of "Copy practice: 2 of 2 groups")
[ -n "$summary" ] || fail "no summary line found"
wait_until "the cursor on the summary's first letter ($summary)" cursor_is "$summary"
keys x
wait_for_exit
[ "$status" = 0 ] || fail "copy ended with status $status"

# --- plain mode ---------------------------------------------------------------
box_or_block='[\x{2500}-\x{259F}]'
check_plain() {
  local what=$1 file=$2
  if grep -qP "$box_or_block" "$file"; then
    fail "$what: box drawing or block characters in plain mode: $(grep -P "$box_or_block" "$file" | head -3)"
  fi
  if grep -q $'\e' "$file"; then
    fail "$what: terminal escapes (colour) in plain mode"
  fi
}

# shellcheck disable=SC2016  # expanded by that bash
start_with plain bash -c '"$0" copy --plain --chars E --groups 2 --group-size 3 --echo-delay 0.25 | tee plain.txt' "$binary"
wait_for "Press Enter to begin, Ctrl-D to leave:"
keys Enter
wait_for "Your answer:"
typed EEE
keys Enter
wait_for "Group 1: 3 of 3 right, 100 percent"
wait_for "Group 2 of 2."
typed T
keys Enter
wait_for "Saved in"
wait_for_exit
[ "$status" = 0 ] || fail "plain copy ended with status $status"
check_plain "copy --plain" "$run/plain.txt"
for said in "right: E" "wrong: typed T for E" "missed: E" "Group 2: 0 of 3 right, 0 percent" \
  "E: 3 of 6 right, 50 percent"; do
  grep -qF "$said" "$run/plain.txt" || fail "copy --plain never says \"$said\": $(cat "$run/plain.txt")"
done

(cd "$run" && ACCESSIBLE=1 XDG_DATA_HOME="$work/data-home" "$binary" stats > stats.txt) ||
  fail "stats ended with status $?"
check_plain "stats with ACCESSIBLE=1" "$run/stats.txt"
grep -qF "E: 13 of 16 right, 81 percent; last five: 13 of 16 right, 81 percent." "$run/stats.txt" ||
  fail "stats in plain mode do not say E's figures: $(cat "$run/stats.txt")"
echo "smoke: the cursor on the focus, nothing written while waiting, plain copy and stats as expected"
