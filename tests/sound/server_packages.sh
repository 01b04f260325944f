#!/usr/bin/env bash
# The Debian packages the real sound path test adds for its private sound
# server: PulseAudio only on a machine with no sound server of its own.
# Where PipeWire's or PulseAudio's server is installed, the test runs a
# private instance of that one, and nothing is added or replaced.
set -uo pipefail
query=${DPKG_QUERY:-dpkg-query}
installed() { "$query" -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for server in pipewire-pulse pulseaudio; do
  installed "$server" && exit 0
done
# Another pulse server (a package that provides it) counts too.
if "$query" -W -f='${Provides}\n' 2>/dev/null | grep -qE '(^|, )pulseaudio( |,|$)'; then
  exit 0
fi
echo pulseaudio
