#!/usr/bin/env bash
# The terminal made smaller than 80 x 25 while Random Characters sends: the
# notice asking for a larger one, and no picture, until it is enlarged; then
# the picture exactly as it was (title bar, colours, everything echoed so
# far, nothing lost), the sending going on, and the program ending in good
# order through its menu, with keys pressed while the notice is up held
# until the picture is back.
#
#   resize.sh BINARY DATA
set -euo pipefail
source "$(dirname "$0")/lib.sh"
smoke_init "$1" "$2"

start_program run TONELARK_SOUND=off
start_random_characters
wait_for_sent_beyond 2
title_bar=$(picture_rows 1 3 -e)
sent=$(sent_text)

tm resize-window -t "$session" -x 60 -y 20
wait_for "Tonelark needs a terminal of at least 80 x 25; this one is 60 x 20. Please enlarge it."
! on_screen "random code" || fail "the picture is still shown on a terminal too small for it"

title_bar_as_before() { [ "$(picture_rows 1 3 -e)" = "$title_bar" ]; }
echo_kept() {
  local now
  now=$(sent_text)
  [[ $now == "$sent"* ]]
}

tm resize-window -t "$session" -x 100 -y 30
wait_until "the title bar as it was, colours and all" title_bar_as_before
wait_until "the echo \"$sent\" kept" echo_kept
! on_screen "Please enlarge it" || fail "the notice stayed after the terminal was enlarged"
grown=$(sent_text)
wait_for_sent_beyond "${#grown}"

keys x
wait_for "Tonelark 3.01 - MAIN MENU"
# Keys pressed while the notice is up wait for the picture: End and Enter
# end the program only once the terminal is large enough again.
tm resize-window -t "$session" -x 60 -y 20
wait_for "Please enlarge it."
keys End Enter
sleep 4  # more than EXIT needs to key 7 3 and end, had the keys acted
[ ! -e "$run/ended.txt" ] || fail "keys acted on the hidden menu while the terminal was too small"
tm resize-window -t "$session" -x 100 -y 30
wait_for_exit
[ "$status" = 0 ] || fail "exit status $status"
check_terminal_given_back
echo "smoke: the too-small notice came and went, the picture came back whole"
