#!/usr/bin/env bash
# The completion scripts as the shells load them: bash through `complete`,
# zsh through compinit in an interactive shell on a pseudo-terminal. Each
# lists the subcommands after "tonelark " and render's options after
# "tonelark render --"; bash also completes file names for render's -o and
# the command names after help.
#
#   completions.sh FOLDER    (FOLDER holds tonelark and _tonelark)
set -euo pipefail
folder=$(cd "$1" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
commands="render send copy stats help"
render_options="--help --wpm --hz --spacing --gap-factor --paris --volume --rate --output"

work=$(mktemp -d /tmp/tonelark-completion.XXXXXX)
trap 'rm -rf "$work"' EXIT
touch "$work/lesson.txt" "$work/lesson.wav"

# bash: each line typed, then what the completion offers, one a line.
bash_offers() {
  (cd "$work" && bash --norc --noprofile -c '
    source "$1"
    shift
    complete -p tonelark >/dev/null || { echo "not registered"; exit 1; }
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    $(complete -p tonelark | sed "s/.*-F \([^ ]*\) .*/\1/")
    printf "%s\n" "${COMPREPLY[@]}"' bash "$folder/tonelark" "$@")
}
expect_offers() {
  local what=$1 offered=$2 word
  shift 2
  for word in "$@"; do
    grep -qxF -- "$word" <<<"$offered" || fail "$what does not offer $word:"$'\n'"$offered"
  done
}

expect_offers "bash: tonelark" "$(bash_offers tonelark '')" $commands
expect_offers "bash: tonelark render --" "$(bash_offers tonelark render --)" $render_options
expect_offers "bash: tonelark render -o l" "$(bash_offers tonelark render -o l)" lesson.txt lesson.wav
expect_offers "bash: tonelark help" "$(bash_offers tonelark help '')" $commands
[ -z "$(bash_offers tonelark render --wpm '')" ] || fail "bash offers something for a speed"

if ! command -v zsh >/dev/null; then
  echo "SKIPPED: zsh is not installed (make setup-test installs it)"
  exit 77
fi
# zsh: type the line and one Tab in an interactive shell, read the listing.
zsh_listing() {
  zsh -f -c '
    zmodload zsh/zpty
    zpty -b z "zsh -f -i"
    zpty -w z "PS1=\"%% \"; fpath=($1 \$fpath); autoload -Uz compinit; compinit -u -D; LISTMAX=1000; print RE\"\"ADY"
    zpty -r -m z out "*READY*"
    zpty -w -n z "$2"$'"'"'\t'"'"'
    all= quiet=0
    for ((i = 0; i < 150 && quiet < 5; i++)); do
      sleep 0.1
      if zpty -r -t z chunk; then
        all+=$chunk
        while zpty -r -t z chunk; do all+=$chunk; done
        quiet=0
      elif [[ $all == *" -- "* ]]; then
        ((quiet++))
      fi
    done
    zpty -d z
    print -r -- "$all"' zsh "$folder" "$1" | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g; s/\r//g'
}
listed=$(timeout 60 bash -c "$(declare -f zsh_listing); folder=$folder; zsh_listing 'tonelark '")
for word in $commands; do
  grep -qE "^$word +-- " <<<"$listed" || fail "zsh: tonelark does not list $word:"$'\n'"$listed"
done
listed=$(timeout 60 bash -c "$(declare -f zsh_listing); folder=$folder; zsh_listing 'tonelark render --'")
for word in $render_options; do
  grep -qE "^$word +-- " <<<"$listed" || fail "zsh: tonelark render -- does not list $word:"$'\n'"$listed"
done
echo PASS
