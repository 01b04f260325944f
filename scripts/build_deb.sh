#!/usr/bin/env bash
# Builds the Debian package from a copy of the source tree, so the tree, its
# build folders and the folder above it are left as they were. The files
# that git tracks or would track (the tracked and the new, not the ignored)
# are copied; outside a checkout, everything but the build folders.
#
#   build_deb.sh SOURCE_DIR OUT_DIR [JOBS]
#
# Leaves the .deb, .buildinfo and .changes in OUT_DIR and prints the path of
# the .changes.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
mkdir -p "$2"
out_dir=$(cd "$2" && pwd)
jobs=${3:-2}

version=$(sed -n '1s/^tonelark (\([^)]*\)).*/\1/p' "$source_dir/debian/changelog")
work=$(mktemp -d /tmp/tonelark-deb.XXXXXX)
trap 'rm -rf "$work"' EXIT
tree="$work/tonelark-$version"
mkdir "$tree"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z -co --exclude-standard | tar --null -T - -cf -) | tar -xf - -C "$tree"
  # --version names the commit, as a build in the tree does.
  TONELARK_BUILD_ID=$(git -C "$source_dir" describe --always --dirty --abbrev=10)
  export TONELARK_BUILD_ID
else
  tar -C "$source_dir" --exclude='./build' --exclude='./build-*' --exclude='./obj-*' -cf - . | tar -xf - -C "$tree"
fi

log="$work/build.log"
if ! (cd "$tree" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc -b >"$log" 2>&1); then
  tail -n 40 "$log" >&2
  echo "build_deb.sh: dpkg-buildpackage failed" >&2
  exit 1
fi
for f in "$work"/*.deb "$work"/*.ddeb "$work"/*.buildinfo "$work"/*.changes; do
  [ -e "$f" ] && mv "$f" "$out_dir/"
done
ls "$out_dir"/tonelark_"$version"_*.changes
