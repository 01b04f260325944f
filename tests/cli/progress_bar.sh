#!/usr/bin/env bash
# tonelark render with stderr on a terminal (a pseudo-terminal from script):
# a long text draws a progress bar there up to 100% and wipes it at the end;
# a short one draws nothing. Stdout stays empty either way.
#
#   progress_bar.sh BINARY
set -euo pipefail
binary=$1
work=$(mktemp -d /tmp/tonelark-progress.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cd "$work"
for _ in $(seq 1 40); do echo "PARIS PARIS PARIS PARIS"; done > long.txt
echo "PARIS" > short.txt

# What the program wrote to the terminal, stdout going to a file of its own.
on_terminal() {
  TONELARK_SOUND=off script -qec "'$binary' render --rate 8000 $1 -o $2 > $2.out" /dev/null
}

long=$(on_terminal long.txt long.wav | od -An -v -c | tr -s ' \n' ' ')
case "$long" in *"t o n e l a r k r e n d e r : [ #"*) ;; *) fail "no bar for a long text: $long" ;; esac
case "$long" in *"1 0 0 %"*) ;; *) fail "the bar does not reach 100%: $long" ;; esac
case "$long" in *"\\r \\r ") ;; *) fail "the bar is not wiped at the end: ...${long: -80}" ;; esac
[ -s long.wav ] || fail "no long.wav"
[ ! -s long.wav.out ] || fail "stdout is not empty: $(cat long.wav.out)"

short=$(on_terminal short.txt short.wav)
[ -z "$short" ] || fail "a bar for a short text: $short"
[ -s short.wav ] || fail "no short.wav"
echo PASS
