#!/usr/bin/env bash
# The terminal closed under the program while SIGHUP is ignored (nohup, or
# a wrapper that ignores it), in every mode: no signal tells the program,
# only its terminal's hang-up does. It must end as a hang-up ends it (by
# SIGHUP, status 129) within moments, with the lines already entered kept.
# How long each took is printed, not judged.
#
#   terminal_gone.sh BINARY DATA
set -euo pipefail
source "$(dirname "$0")/lib.sh"
smoke_init "$1" "$2"

readonly entered_lines=("first line" "Second, line 2")

# The pane's side: SIGHUP ignored from here on, so the program inherits
# that; its status and the time it ended (in ms) are noted in files, since
# the terminal they would go to is gone.
readonly pane_script="$work/pane.sh"
cat > "$pane_script" <<'PANE'
cd "$1" || exit 1
shift
trap '' HUP
(
  echo "$BASHPID" > pid.txt
  exec "$@" 2> stderr.txt
)
echo $? > status.txt
date +%s%3N > ended_at.txt
touch ended.txt
PANE

# start_gone NAME ARG...: the program (with ARG... after it) in session NAME.
start_gone() {
  session=$1
  shift
  run="$work/$session"
  mkdir -p "$run" "$run/data-home"
  cp "$data"/* "$run"/
  tm new-session -d -s "$session" -x 100 -y 30 \
    bash "$pane_script" "$run" \
    env TONELARK_SOUND=off XDG_DATA_HOME="$run/data-home" "$binary" "$@"
}

menu() { wait_for "Tonelark 3.01 - MAIN MENU"; }
keyer() {
  menu
  keys Home Enter
  wait_for "Tonelark Plus keyboard keyer"
  typed "CQ"
  wait_for "CQ"
}
parameters() {
  menu
  keys Home Down Enter
  wait_for "Speed"
}
tutor() {
  menu
  keys Home Down Down Enter
  wait_for "First Group"
}
text() {
  menu
  keys Home Down Down Down Enter
  wait_for "Enter text - enter <CTRL-X> on a blank line when complete"
  for line in "${entered_lines[@]}"; do
    typed "$line"
    keys Enter
  done
  typed "thir"
  wait_for "${entered_lines[*]} thir"
}
send_file() {
  for _ in $(seq 1 2000); do echo "PARIS PARIS PARIS PARIS PARIS"; done > "$run/long.txt"
  menu
  keys End Up Up Up Up Enter
  wait_for "File to send( return to list)"
  typed "long.txt"
  keys Enter
  wait_for "Press key to begin"
  keys x
  wait_for "PARIS"
}
call_signs() {
  menu
  keys End Up Up Up Enter
  wait_for "Enable Random Frequency<y/N>?"
  keys n
  wait_for "Enable Random Speed<y/N>?"
  keys n
  wait_for "press key to start"
  keys x
  wait_for "press key to stop"
}
words() {
  menu
  keys End Up Up Enter
  wait_for "Random Word Generator <press key to start>"
  keys x
  wait_for "Random Word Generator <press key to exit>"
}
characters() {
  start_random_characters
  wait_for_sent_beyond 2
}
copy() {
  wait_for "Press a key to begin."
  keys x
  wait_for "group 1 of"
}

readonly places=(menu keyer parameters tutor text send_file call_signs words characters copy)
readonly -A place_args=([copy]="copy --chars ET --groups 50")

run_case() {
  local place=$1
  # A program that never ends would outlive the test: it ignores SIGHUP.
  trap '[ -e "$run/ended.txt" ] || kill -KILL "$(cat "$run/pid.txt" 2>/dev/null)" 2>/dev/null || true' EXIT
  # shellcheck disable=SC2086  # the arguments are words
  start_gone "gone-$place" ${place_args[$place]:-}
  "$place"
  local closed_at
  closed_at=$(date +%s%3N)
  tm kill-session -t "$session"
  wait_for_file ended.txt
  local status taken
  status=$(cat "$run/status.txt")
  taken=$(($(cat "$run/ended_at.txt") - closed_at))
  [ "$status" = 129 ] || fail "$place: the terminal closed, status $status, not 129 (ended by SIGHUP)"
  [ ! -s "$run/stderr.txt" ] || fail "$place: wrote to a terminal that is gone: $(cat -v "$run/stderr.txt")"
  if [ "$place" = text ]; then
    printf '%s\r\n' "${entered_lines[@]}" | cmp -s - "$run/UNTITLE.CWT" ||
      fail "UNTITLE.CWT does not hold the entered lines: $(od -c "$run/UNTITLE.CWT" | head -n 5)"
  fi
  echo "ok: terminal closed in $place: ended by SIGHUP after ${taken} ms"
}

failures=0
pids=()
for place in "${places[@]}"; do
  run_case "$place" > "$work/$place.log" 2>&1 &
  pids+=($!)
done
for i in "${!places[@]}"; do
  wait "${pids[$i]}" || failures=$((failures + 1))
  cat "$work/${places[$i]}.log"
done
[ "$failures" = 0 ] || { echo "$failures of ${#places[@]} cases failed"; exit 1; }
echo "smoke: a closed terminal ended every mode as a hang-up does"
