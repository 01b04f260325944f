#!/usr/bin/env bash
# The real program in a real terminal (tmux), silent: the title screen, the
# main menu, Esc's tick, then item 9; the program must end with status 0 and
# give the terminal back as it found it.
#
#   menu_and_exit.sh BINARY DATA
set -euo pipefail
source "$(dirname "$0")/lib.sh"
smoke_init "$1" "$2"

start_program run TONELARK_SOUND=off
wait_for "THE Premier Morse Code Trainer"
wait_for "Tonelark 3.01 - MAIN MENU"
check_program_has_terminal
keys Escape
sleep 0.5
wait_for "Random Characters"
keys End Enter

wait_for_exit
[ "$status" = 0 ] || fail "exit status $status"
check_terminal_given_back
echo "smoke: title, menu, Esc and exit as expected"
