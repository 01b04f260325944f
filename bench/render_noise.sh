#!/usr/bin/env bash
# Rendering noisy practice files beside the peer that adds noise to the
# files it writes (ebook2cw, -N SNR -B BANDWIDTH): the same text at 20 wpm,
# 700 Hz, 0 dB in a 500-Hz passband, to the same types at the same rates,
# one after the other in one run. A figure is seconds of sound written per
# second of CPU (user + system, GNU time), best of three runs; the seconds
# of sound are each program's own (its file, read back, or what the peer
# reports). Each file's bit rate is beside it; for MP3 the peer runs a
# second time at Tonelark's bit rate (libsndfile's default encoding), since
# the encoder takes most of the time.
#
#   bench/render_noise.sh BUILD_DIR [MINUTES]     (about 10 minutes of text by default)
set -uo pipefail
build=$(cd "$1" && pwd)
readonly minutes=${2:-10}
readonly binary="$build/tonelark"
[ -x "$binary" ] || { echo "missing $binary: build $build first"; exit 1; }
for tool in ebook2cw /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "needs $tool (make bench-setup installs it)"; exit 1; }
done

work=$(mktemp -d /tmp/tonelark-render-noise.XXXXXX)
trap 'rm -rf "$work"' EXIT
# The peer keeps a configuration under HOME; give it one of its own.
export HOME="$work/home"
mkdir -p "$HOME"
# One line is about 6.7 s at 20 wpm.
for _ in $(seq $((minutes * 9))); do echo "CQ CQ DE K1ABC K1ABC K PARIS TEST 73"; done > "$work/text.txt"

# Seconds of CPU (user + system) of the command.
cpu_seconds() {
  /usr/bin/time -f "%U %S" -o "$work/time.txt" "$@" > "$work/out.txt" 2>&1 || { cat "$work/out.txt"; return 1; }
  awk '{ print $1 + $2 }' "$work/time.txt"
}

best_of_three() {
  local best="" t
  for _ in 1 2 3; do
    t=$(cpu_seconds "$@") || return 1
    best=$(awk -v a="$t" -v b="${best:-$t}" 'BEGIN { print (a < b ? a : b) }')
  done
  echo "$best"
}

# Seconds of sound of a WAV file: its data over 2 bytes a sample.
wav_seconds() { awk -v bytes="$(stat -c %s "$1")" -v rate="$2" 'BEGIN { print (bytes - 44) / 2 / rate }'; }

# Kilobits a second of FILE holding SECONDS of sound.
kbps() { awk -v bytes="$(stat -c %s "$1")" -v s="$2" 'BEGIN { printf "%.0f", 8 * bytes / s / 1000 }'; }

# The peer's MP3 bit rates (LAME's), the nearest at or above KBPS.
peer_bitrate() { for b in 32 40 48 56 64 80 96 112 128 160 192 224 256 320; do [ "$b" -ge "$1" ] && { echo "$b"; return; }; done; echo 320; }

printf '%-5s %-6s %10s %8s %9s | %-13s %10s %8s %9s\n' type rate "tonelark s" "kbit/s" "sound/CPU" "ebook2cw" "s" "kbit/s" "sound/CPU"
for row in "mp3 11025" "ogg 11025" "mp3 48000" "mp3 48000 same"; do
  read -r type rate same <<< "$row"
  # Tonelark's sound: the same render as a WAV, whose length is exact.
  "$binary" render --wpm 20 --hz 700 --snr 0 --bandwidth 500 --seed 1 --rate "$rate" "$work/text.txt" \
    -o "$work/length.wav" || exit 1
  ours_sound=$(wav_seconds "$work/length.wav" "$rate")
  ours=$(best_of_three "$binary" render --wpm 20 --hz 700 --snr 0 --bandwidth 500 --seed 1 --rate "$rate" \
    "$work/text.txt" -o "$work/ours.$type") || exit 1
  ours_kbps=$(kbps "$work/ours.$type" "$ours_sound")
  rm -f "$work"/peer*
  peer_args=(-w 20 -f 700 -N 0 -B 500 -s "$rate" -o "$work/peer")
  peer_label="defaults"
  [ "$type" = ogg ] && peer_args+=(-O)
  if [ -n "$same" ]; then
    peer_args+=(-b "$(peer_bitrate "$ours_kbps")")
    peer_label="-b $(peer_bitrate "$ours_kbps")"
  fi
  peer=$(best_of_three ebook2cw "${peer_args[@]}" "$work/text.txt") || exit 1
  # "total time: 10:41" (or h:mm:ss) in its report.
  peer_sound=$(grep -o 'total time: [0-9:]*' "$work/out.txt" | awk -F'[ :]+' '{ s = 0; for (i = 3; i <= NF; ++i) s = 60 * s + $i; print s }')
  peer_kbps=$(kbps "$(ls "$work"/peer*."$type")" "$peer_sound")
  awk -v t="$type" -v r="$rate" -v o="$ours" -v os="$ours_sound" -v ok="$ours_kbps" -v pl="$peer_label" \
    -v p="$peer" -v ps="$peer_sound" -v pk="$peer_kbps" \
    'BEGIN { printf "%-5s %-6s %10.2f %8s %9.0f | %-13s %10.2f %8s %9.0f\n", t, r, o, ok, os / o, pl, p, pk, ps / p }'
done
echo "tonelark: $(git -C "$(dirname "$0")" rev-parse --short HEAD 2> /dev/null || echo unknown); $(ebook2cw -h 2>&1 | head -n 1 | cut -c1-16)"
