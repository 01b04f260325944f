#!/usr/bin/env bash
# The real program in a real terminal (tmux), silent: the title screen, the
# main menu, Esc's tick, then item 9; the program must end with status 0 and
# leave the terminal's modes as it found them. Waits have generous limits;
# nothing here measures time.
set -euo pipefail
binary=$1
data=$2

work=$(mktemp -d)
socket="tonelark-smoke-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$data"/* "$work"/

tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 30 \
  "cd '$work' && stty -a > before.txt && TONELARK_SOUND=off '$binary'; echo \$? > status.txt; stty -a > after.txt; sleep 60"

screen_text() { tmux -L "$socket" capture-pane -p; }
wait_for() {
  for _ in $(seq 1 300); do
    if screen_text | grep -qF "$1"; then return 0; fi
    sleep 0.1
  done
  echo "never saw: $1"; screen_text; exit 1
}
wait_for_file() {
  for _ in $(seq 1 300); do [ -s "$work/$1" ] && return 0; sleep 0.1; done
  echo "$1 never appeared"; screen_text; exit 1
}

wait_for "THE Premier Morse Code Trainer"
wait_for "Tonelark 3.01 - MAIN MENU"
tmux -L "$socket" send-keys Escape
sleep 0.5
wait_for "Random Characters"
tmux -L "$socket" send-keys End Enter
wait_for_file status.txt
wait_for_file after.txt

status=$(cat "$work/status.txt")
[ "$status" = 0 ] || { echo "exit status $status"; screen_text; exit 1; }
if ! diff <(tr ' ' '\n' < "$work/before.txt" | grep -E '^-?(icanon|echo|isig|icrnl|opost)$' | sort) \
          <(tr ' ' '\n' < "$work/after.txt" | grep -E '^-?(icanon|echo|isig|icrnl|opost)$' | sort); then
  echo "terminal modes not restored"; exit 1
fi
if screen_text | grep -qF "MAIN MENU"; then
  echo "the program's screen was left behind"; screen_text; exit 1
fi
echo "smoke: title, menu, Esc and exit as expected"
