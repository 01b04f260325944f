#!/usr/bin/env bash
# The built man page as man shows it: no warning from the formatter, and the
# sections a reader looks for, with both subcommands.
#
#   man_page.sh PAGE
set -euo pipefail
page=$1
err=$(mktemp /tmp/tonelark-man.XXXXXX)
trap 'rm -f "$err"' EXIT
text=$(MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -l "$page" 2>"$err" | col -b)
if [ -s "$err" ]; then
  echo "FAIL: man warned:"
  cat "$err"
  exit 1
fi
for wanted in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES \
              "tonelark render [options] [FILE|-] -o OUT" "tonelark send [options] [FILE|-]" "--gap-factor X" \
              "SPEED SCALES" "(51.4 ms at 20 wpm)" "(60 ms at 20 wpm)" "SEE ALSO" "cw(1)" \
              "tonelark calls" "--hz-range LOW-HIGH"; do
  grep -qF -- "$wanted" <<<"$text" || { echo "FAIL: the page lacks \"$wanted\""; exit 1; }
done
echo PASS
