#!/usr/bin/env bash
# Keys that the terminal database of TERM does not name, as a learner meets
# them inside tmux with TERM=xterm-256color (tmux sends its own forms of End
# and PgDn, which that entry does not list): in a line of Create Text File,
# End, PgDn, Alt+a and a function key of no PC (F13) are ignored and the
# typed text is kept whole; in the main menu End moves to the last item,
# whose Enter ends the program.
#
#   keys.sh BINARY DATA
set -euo pipefail
source "$(dirname "$0")/lib.sh"
smoke_init "$1" "$2"

start_program run TONELARK_SOUND=off TERM=xterm-256color
wait_for "Tonelark 3.01 - MAIN MENU"
keys Down Down Down Enter
wait_for "Enter text - enter <CTRL-X> on a blank line when complete"
typed "cq de"
keys End PgDn M-a
typed $'\e[25~'
typed " k1abc"
keys Enter C-x Enter
wait_for "Filename <UNTITLED.CWT>?"
typed "keys"
keys Enter
wait_for_file KEYS.CWT
wait_for "Tonelark 3.01 - MAIN MENU"
content=$(cat -v "$run/KEYS.CWT")
[ "$content" = "cq de k1abc^M" ] || fail "KEYS.CWT holds \"$content\", not the typed line"

keys End Enter
wait_for_exit
[ "$status" = 0 ] || fail "exit status $status: End did not reach the last item"
check_terminal_given_back
echo "smoke: End, PgDn, Alt+a and F13 left the typed line whole; End reached EXIT"
