#!/usr/bin/env bash
# Bytes the program writes to its terminal for each character it keys, while
# sending random characters (main-menu item 8) for 60 s, silently
# (TONELARK_SOUND=off; the timing is the same). tmux's pipe-pane copies all
# the pane's output to a file from just before the start key to just before
# the stop key; the characters keyed are counted from the file the mode
# records (recording switched on in this run's copy of DEFAULT.VAL). The peer
# cwcp alongside, silent too (--system=null), in Alphanum Groups at the same
# speed, its characters counted from its Morse display window.
#
#   bench/terminal_bytes.sh BUILD_DIR [SECONDS]     (60 s by default)
set -uo pipefail
build=$(cd "$1" && pwd)
readonly seconds=${2:-60}
readonly binary="$build/tonelark"
readonly speed_wpm=20

source "$(dirname "$0")/tmux_lib.sh"
[ -x "$binary" ] || { echo "missing $binary: build $build first"; exit 1; }

work=$(mktemp -d /tmp/tonelark-terminal-bytes.XXXXXX)
cleanup() {
  tmux_close
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
fail() { echo "FAIL: $*"; exit 1; }

# START_KEY OUTPUT: copies the pane's output to OUTPUT from just before
# START_KEY for `seconds`; leaves the copy's size in copied_bytes.
copy_output_while_sending() {
  local start_key=$1 output=$2
  tmux -L "$tmux_socket" pipe-pane -o "cat > '$output'"
  keys "$start_key"
  sleep "$seconds"
  tmux -L "$tmux_socket" pipe-pane
  sleep 0.2  # the copy's last bytes
  copied_bytes=$(stat -c %s "$output")
}

# LABEL BYTES CHARACTERS
report() {
  awk -v label="$1" -v bytes="$2" -v chars="$3" \
    'BEGIN { printf "%-9s %7d bytes for %4d characters keyed: %.1f bytes per character\n",
             label, bytes, chars, (chars > 0) ? bytes / chars : 0 }'
}

mkdir "$work/tonelark"
cp "$tonelark_data"/* "$work/tonelark"/
# Recording on in this copy of the settings: the last two items.
sed -i 's/"Off",0\r$/"ON",1\r/' "$work/tonelark/DEFAULT.VAL"
grep -q '"ON",1' "$work/tonelark/DEFAULT.VAL" || fail "could not switch recording on in DEFAULT.VAL"
tonelark_open "$work/tonelark" "$binary" TONELARK_SOUND=off || fail "the program did not reach its menu"
tonelark_menu_item 8
wait_for "press key to begin" || fail "no random characters"
copy_output_while_sending x "$work/tonelark.out"
keys x
wait_for "filename" || fail "no prompt for the recording's name"
keys Enter
wait_for "MAIN MENU" || fail "the mode did not end"
# Every character keyed is in the recording, groups split by blanks; the
# one keyed as the copy ended, if any, is counted with the rest.
characters=$(tr -d ' \r\n' < "$work/tonelark/untitled.rc" | wc -c)
report tonelark "$copied_bytes" "$characters"
tmux_close

cwcp_open --system=null --wpm="$speed_wpm" || fail "cwcp did not start"
cwcp_select "Alphanum Groups" || fail "no Alphanum Groups in cwcp"
copy_output_while_sending Enter "$work/cwcp.out"
keys Escape
sleep 0.5
# The display window: right of the mode menu and inside its frame, from the
# menu's first row to the row above the frame's bottom.
first_row=$(screen_text | grep -n "Letter Groups" | head -n 1 | cut -d: -f1)
last_row=$(($(screen_text | grep -n "Speed(" | head -n 1 | cut -d: -f1) - 2))
shown=$(screen_text | sed -n "${first_row},${last_row}p" | cut -c 22-79 | tr -d ' \n')
[[ "$shown" =~ ^[A-Z0-9]+$ ]] || fail "cannot read cwcp's display window: $shown"
report cwcp "$copied_bytes" "${#shown}"
