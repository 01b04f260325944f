#!/usr/bin/env bash
# The Debian package as a learner gets it: built from a copy of the tree,
# clean under lintian, holding the program, its man page, its data files
# and both completions, with its library dependencies named. Installed with
# dpkg into an empty root of its own, the program runs there (in a chroot
# that holds only the installed files and the libraries it links) and man
# finds its page.
#
#   deb_package.sh SOURCE_DIR [JOBS]
#
# Exits 77 (skipped) where the packaging tools are not installed.
set -euo pipefail
source_dir=$1
jobs=${2:-2}

for tool in dpkg-buildpackage dh lintian fakeroot man; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (make setup-test installs the packaging tools)"
    exit 77
  fi
done

work=$(mktemp -d /tmp/tonelark-deb-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

changes=$("$source_dir/scripts/build_deb.sh" "$source_dir" "$work/out" "$jobs") || fail "the package did not build"
deb=$(ls "$work"/out/tonelark_*.deb)

lint=$(lintian --fail-on error,warning "$changes" 2>&1 | grep -v 'running with root privileges' || true)
lintian --fail-on error,warning "$changes" >/dev/null 2>&1 || fail "lintian:"$'\n'"$lint"
if grep -q '^[EW]: ' <<<"$lint"; then
  fail "lintian:"$'\n'"$lint"
fi

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for wanted in ./usr/bin/tonelark ./usr/share/man/man1/tonelark.1.gz ./usr/share/tonelark/DEFAULT.VAL \
              ./usr/share/tonelark/TONELARK.SCR ./usr/share/bash-completion/completions/tonelark \
              ./usr/share/zsh/vendor-completions/_tonelark ./usr/share/doc/tonelark/copyright; do
  grep -qxF -- "$wanted" <<<"$contents" || fail "the package lacks $wanted"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libncursesw6 libpulse0 libsndfile1; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends does not name $library: $depends"
done

# A root with an empty package database, as on a new machine.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "dpkg -i into a fresh root failed"; }
status=$(dpkg --root="$root" -s tonelark | sed -n 's/^Status: //p')
[ "$status" = "install ok installed" ] || fail "dpkg says the package is '$status'"

# The installed program alone, with the libraries it links and nothing else.
for library in $(ldd "$root/usr/bin/tonelark" | grep -o '/[^ ]*'); do
  mkdir -p "$root$(dirname "$library")"
  cp -L "$library" "$root$library"
done
version=$(chroot "$root" /usr/bin/tonelark --version) || fail "tonelark --version failed in the new root"
case "$version" in "tonelark 3.01 (build "*) ;; *) fail "--version in the new root: $version" ;; esac

page=$(MANPATH="$root/usr/share/man" man -w tonelark) || fail "man -w finds no page"
[ "$page" = "$root/usr/share/man/man1/tonelark.1.gz" ] || fail "man -w tonelark: $page"
echo PASS
