#!/usr/bin/env bash
# make install below a DESTDIR: the program, its man page, its completions
# and the data files, each where the prefix puts it, and nothing written
# outside DESTDIR. The installed program answers --version. make uninstall
# then takes every file away again, and Tonelark's own folder with them.
#
#   install.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
stage=$(mktemp -d /tmp/tonelark-install.XXXXXX)
trap 'rm -rf "$stage"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

make -s -C "$source_dir" install BUILD="$build_dir" DESTDIR="$stage" PREFIX=/opt/tl JOBS=2 >"$stage.log" 2>&1 ||
  { cat "$stage.log"; rm -f "$stage.log"; fail "make install failed"; }
rm -f "$stage.log"

expected="/opt/tl/bin/tonelark
/opt/tl/share/bash-completion/completions/tonelark
/opt/tl/share/man/man1/tonelark.1
/opt/tl/share/tonelark/DEFAULT.VAL
/opt/tl/share/tonelark/TONELARK.SCR
/opt/tl/share/zsh/site-functions/_tonelark"
found=$(cd "$stage" && find . -type f | sed 's/^\.//' | sort)
[ "$found" = "$expected" ] || fail "installed files:"$'\n'"$found"

[ -x "$stage/opt/tl/bin/tonelark" ] || fail "the program is not executable"
for f in DEFAULT.VAL TONELARK.SCR; do
  cmp -s "$source_dir/data/$f" "$stage/opt/tl/share/tonelark/$f" || fail "share/tonelark/$f differs from data/$f"
done
version=$("$stage/opt/tl/bin/tonelark" --version)
case "$version" in "tonelark 3.01 (build "*) ;; *) fail "--version of the installed program: $version" ;; esac

make -s -C "$source_dir" uninstall BUILD="$build_dir" DESTDIR="$stage" PREFIX=/opt/tl JOBS=2 >"$stage.log" 2>&1 ||
  { cat "$stage.log"; rm -f "$stage.log"; fail "make uninstall failed"; }
rm -f "$stage.log"
left=$(cd "$stage" && find . -type f -o -type l -o -type d -name tonelark)
[ -z "$left" ] || fail "left after make uninstall:"$'\n'"$left"
echo PASS
