#!/usr/bin/env bash
# Lint of the tracked sources (what git holds, never a scratch file lying in
# the work tree): the layers (scripts/check_layers.sh), the C++ layout
# (scripts/check_format.sh; FORMAT_CHECK=off skips it), then whitespace: no
# trailing blanks, no tabs outside Makefiles (debian/rules is one) and the man page's scdoc
# source, no CR line ends, a final newline. The files under data/ are the
# learner's kind of files (CR LF) and are left alone.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
scripts/check_layers.sh || status=1
if [ "${FORMAT_CHECK:-on}" = on ]; then
  scripts/check_format.sh || status=1
fi
while IFS= read -r file; do
  case "$file" in data/*|*.png) continue ;; esac
  [ -f "$file" ] || continue
  if grep -nI $'\r' "$file" >/dev/null; then echo "$file: CR line ends"; status=1; fi
  if grep -nIE '[[:blank:]]+$' "$file" >/dev/null; then echo "$file: trailing blanks"; grep -nIE '[[:blank:]]+$' "$file" | head -3; status=1; fi
  # scdoc indents with tabs and nothing else.
  case "$file" in Makefile|*.mk|debian/rules|*.scd) ;; *) if grep -nIP '\t' "$file" >/dev/null; then echo "$file: tabs"; status=1; fi ;; esac
  if [ -s "$file" ] && [ "$(tail -c 1 "$file" | od -An -c | tr -d ' ')" != '\n' ]; then echo "$file: no final newline"; status=1; fi
done < <(git ls-files --cached)
[ $status -eq 0 ] && echo "lint: clean"
exit $status
