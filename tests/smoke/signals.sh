#!/usr/bin/env bash
# A stop from outside (SIGTERM, SIGHUP, Ctrl-C typed) in three places: the
# main menu, while Random Characters sends, and half way through the third
# line of Create Text File. Each time the program must end by that signal
# (so its status is 128 + the signal's number, and the shell knows it was
# stopped), give the terminal back as it found it, and keep the lines
# already entered in the working file.
#
#   signals.sh BINARY DATA
set -euo pipefail
source "$(dirname "$0")/lib.sh"
smoke_init "$1" "$2"

readonly places=(menu sending text)
readonly -A place_names=([menu]="in the main menu" [sending]="while Random Characters sends"
                         [text]="half way through a line of Create Text File")
readonly signals=(TERM HUP INT)
readonly -A expected_status=([TERM]=143 [HUP]=129 [INT]=130)
# What the shell says of a program a signal ended (nothing for SIGINT).
readonly -A shell_note=([TERM]=Terminated [HUP]=Hangup [INT]="")
readonly entered_lines=("first line" "Second, line 2")
readonly half_line="thir"

reach_menu() { wait_for "Tonelark 3.01 - MAIN MENU"; }

reach_sending() {
  start_random_characters
  wait_for_sent_beyond 2
}

reach_text() {
  wait_for "Tonelark 3.01 - MAIN MENU"
  keys Down Down Down Enter
  wait_for "Enter text - enter <CTRL-X> on a blank line when complete"
  for line in "${entered_lines[@]}"; do
    typed "$line"
    keys Enter
  done
  typed "$half_line"
  wait_for "${entered_lines[*]} $half_line"
}

give_signal() {
  case $1 in
    INT) keys C-c ;;  # read as a key: the program keeps the terminal raw
    *) kill -s "$1" "$(program_pid)" ;;
  esac
}

# Text lines are written with CR LF ends, each as it is entered.
check_lines_kept() {
  printf '%s\r\n' "${entered_lines[@]}" | cmp -s - "$run/UNTITLE.CWT" ||
    fail "UNTITLE.CWT does not hold the entered lines: $(od -c "$run/UNTITLE.CWT" | head -n 5)"
}

run_case() {
  local place=$1 signal=$2
  start_program "$place-$signal" TONELARK_SOUND=off
  "reach_$place"
  check_program_has_terminal
  give_signal "$signal"
  wait_for_exit
  [ "$status" = "${expected_status[$signal]}" ] ||
    fail "SIG$signal ${place_names[$place]}: exit status $status, not ${expected_status[$signal]}"
  if [ -n "${shell_note[$signal]}" ]; then
    grep -q "${shell_note[$signal]}" "$run/shell_notes.txt" ||
      fail "SIG$signal ${place_names[$place]}: the program exited instead of ending by the signal"
  fi
  check_terminal_given_back
  if [ "$place" = text ]; then check_lines_kept; fi
  echo "ok: SIG$signal ${place_names[$place]}: status $status, terminal given back"
}

# The three signals of a place side by side, each in a session of its own.
failures=0
for place in "${places[@]}"; do
  pids=()
  for signal in "${signals[@]}"; do
    run_case "$place" "$signal" > "$work/$place-$signal.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!signals[@]}"; do
    wait "${pids[$i]}" || failures=$((failures + 1))
    cat "$work/$place-${signals[$i]}.log"
  done
done
[ "$failures" = 0 ] || { echo "$failures of $((${#places[@]} * ${#signals[@]})) cases failed"; exit 1; }
echo "smoke: every stop ended the program in good order"
