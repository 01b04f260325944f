#!/usr/bin/env bash
# Copy practice on the real program in a real terminal (tmux), silent, with
# a history folder of its own: one group of E answered "EEEEE", the summary
# closed, the terminal given back; then `tonelark stats` counts E 5 of 5.
# Then Ctrl-C in a second session's first group: the program ends by SIGINT
# with the terminal given back, and the history is unchanged.
#
#   copy_and_stats.sh BINARY DATA
set -euo pipefail
source "$(dirname "$0")/lib.sh"
smoke_init "$1" "$2"

session=copy
run="$work/$session"
mkdir -p "$run" "$work/data-home"
cp "$data"/* "$run"/
# shellcheck disable=SC2016  # expanded by the pane's bash
tm new-session -d -s "$session" -x 100 -y 30 \
  bash -c 'source "$0" && pane_main "$@"' "$smoke_lib" "$run" \
  env TONELARK_SOUND=off XDG_DATA_HOME="$work/data-home" "$binary" copy --chars E --groups 1

wait_for "Press a key to begin."
wait_for "Copy practice: 1 group of 5 from E"
check_program_has_terminal
keys x
wait_for "group 1 of 1"
typed EEEEE
wait_for "Copy speed:"
on_screen "1 of 1 groups, 5 of 5 characters right (100 %)" || fail "the summary does not count 5 of 5"
keys x
wait_for_exit
[ "$status" = 0 ] || fail "exit status $status"
check_terminal_given_back

history="$work/data-home/tonelark/copy-history"
[ -f "$history" ] || fail "no history at $history"
stats=$(cd "$run" && XDG_DATA_HOME="$work/data-home" "$binary" stats) || fail "stats ended with status $?"
grep -Eq '^ +E +5/5 +100%' <<<"$stats" || fail "stats do not show E at 5 of 5: $stats"

before=$(cat "$history")
session=copy-stopped
run="$work/$session"
mkdir -p "$run"
cp "$data"/* "$run"/
# shellcheck disable=SC2016  # expanded by the pane's bash
tm new-session -d -s "$session" -x 100 -y 30 \
  bash -c 'source "$0" && pane_main "$@"' "$smoke_lib" "$run" \
  env TONELARK_SOUND=off XDG_DATA_HOME="$work/data-home" \
  perl -e 'system { $ARGV[0] } @ARGV; open(my $f, ">", "signal.txt"); print $f ($? & 127)' \
  "$binary" copy --chars E --groups 5
wait_for "Press a key to begin."
keys x
wait_for "group 1 of 5"
keys C-c
wait_for_exit
[ "$(cat "$run/signal.txt")" = 2 ] || fail "Ctrl-C: the program exited instead of ending by SIGINT"
check_terminal_given_back
[ "$(cat "$history")" = "$before" ] || fail "Ctrl-C changed the history"
echo "smoke: copy practice of one group and its statistics as expected; Ctrl-C ends it by the signal"
