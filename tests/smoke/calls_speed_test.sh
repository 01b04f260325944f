#!/usr/bin/env bash
# The call-sign speed test on the real program in a real terminal (tmux),
# silent, with a history folder of its own: three calls from a file answered
# right, wrong, right; they are keyed at 20, 21 and 20 wpm and the test
# ends at 21; the summary shows the score, and the history keeps the session.
#
#   calls_speed_test.sh BINARY DATA
set -euo pipefail
source "$(dirname "$0")/lib.sh"
smoke_init "$1" "$2"

session=calls
run="$work/$session"
mkdir -p "$run" "$work/data-home"
cp "$data"/* "$run"/
printf 'K1ABC\n' > "$run/calls.txt"
# shellcheck disable=SC2016  # expanded by the pane's bash
tm new-session -d -s "$session" -x 100 -y 30 \
  bash -c 'source "$0" && pane_main "$@"' "$smoke_lib" "$run" \
  env TONELARK_SOUND=off XDG_DATA_HOME="$work/data-home" "$binary" calls --calls 3 --file calls.txt --wpm 20

wait_for "Press a key to begin."
on_screen "Warning" && fail "quiet asked for with TONELARK_SOUND=off is warned about"
check_program_has_terminal
keys x
wait_for "call 1 of 3"
typed K1ABC
keys Enter
wait_for "call 2 of 3 - 21 wpm"
typed K1ABD
keys Enter
wait_for "call 3 of 3 - 20 wpm"
typed K1ABC
keys Enter
wait_for "Score:"
# K1ABC is 63 units: 63 x 20 + 63 x 20.
on_screen "Score: 2520" || fail "the score is not 2520: $(screen_text)"
on_screen "(started at 20 wpm, ended at 21 wpm)" || fail "the speed did not end at 21 wpm: $(screen_text)"
for row in "1 K1ABC K1ABC 20 +1260" "2 K1ABC K1ABD 21 miss"; do
  screen_words | grep -q "$row" || fail "no line '$row' in: $(screen_text)"
done
keys x
wait_for_exit
[ "$status" = 0 ] || fail "exit status $status"
check_terminal_given_back
grep -q ' drill=calls wpm=20 calls=3/3 right=2 score=2520 top=20$' "$work/data-home/tonelark/copy-history" ||
  fail "the history does not hold the test: $(cat "$work/data-home/tonelark/copy-history")"
echo "smoke: the call-sign speed test stepped up, down, up and scored as expected"
