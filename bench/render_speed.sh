#!/usr/bin/env bash
# How fast `tonelark render` writes each sound file type, beside the peer
# that writes Morse sound files (ebook2cw, MP3 and OGG), in the same run on
# the same text: random five-letter groups at 20 wpm, 700 Hz. Each program
# writes to a folder in /tmp at the same sample rate. Figures per second of
# sound: CPU time (user and system, from GNU time; the least of three runs),
# the share of it spent in the kernel, the write calls (from /proc/PID/io,
# looked at every 20 ms, so the last few may be missed) and the peak
# resident set.
#
#   bench/render_speed.sh BUILD_DIR [MINUTES] [RATE]   (30 min of sound, 24000 Hz)
set -uo pipefail
build=$(cd "$1" && pwd)
readonly minutes=${2:-30}
readonly rate=${3:-24000}
readonly binary="$build/tonelark"
readonly wpm=20 hz=700

[ -x "$binary" ] || { echo "missing $binary: build $build first"; exit 1; }
for tool in /usr/bin/time ebook2cw; do
  command -v "$tool" > /dev/null || { echo "missing $tool: make bench-setup installs it"; exit 1; }
done

work=$(mktemp -d /tmp/tonelark-render-speed.XXXXXX)
trap 'rm -rf "$work"' EXIT

# At 20 wpm a five-letter group and its space take 3 s (PARIS timing).
groups=$((minutes * 20))
awk -v n="$groups" 'BEGIN { srand(1); for (i = 1; i <= n; i++) {
  g = ""; for (j = 0; j < 5; j++) g = g sprintf("%c", 65 + int(rand() * 26));
  printf "%s%s", g, (i % 10 == 0 ? "\n" : " ") } }' > "$work/text.txt"

# Seconds of sound in a file, read back through the program's own render
# of the same text as a WAV (every type holds the same sound).
sound_seconds() { stat -c %s "$1" | awk -v r="$rate" '{ printf "%.1f", ($1 - 80) / 2 / r }'; }

# Runs COMMAND... under GNU time in the work folder; prints
# "user sys maxrss_kb writes".
measure() {
  local out="$work/time.txt" io="$work/io.txt"
  (cd "$work" && /usr/bin/time -f '%U %S %M' -o "$out" \
    bash -c '"$@"; status=$?; exit $status' _ "$@" > /dev/null 2>&1)
  # syscw of the child, read by a wrapper that stays its parent.
  local writes
  writes=$(cd "$work" && bash -c '"$@" > /dev/null 2>&1 & pid=$!; last=0;
    while kill -0 $pid 2> /dev/null; do
      w=$(sed -n "s/^syscw: //p" /proc/$pid/io 2> /dev/null); [ -n "$w" ] && last=$w; sleep 0.02; done;
    echo $last' _ "$@")
  echo "$(cat "$out") $writes"
}

"$binary" render --wpm $wpm --hz $hz --rate "$rate" "$work/text.txt" -o "$work/length.wav" || exit 1
seconds=$(sound_seconds "$work/length.wav")

# The run of least CPU time of `repeats`, since the machine may be shared.
readonly repeats=3
least_cpu() {
  local best="" best_cpu=""
  for ((i = 0; i < repeats; i++)); do
    local run cpu
    run=$(measure "$@")
    cpu=$(awk '{ print $1 + $2 }' <<< "$run")
    if [ -z "$best" ] || awk -v a="$cpu" -v b="$best_cpu" 'BEGIN { exit !(a < b) }'; then
      best=$run best_cpu=$cpu
    fi
  done
  echo "$best"
}

row() {
  local program=$1 type=$2
  shift 2
  read -r user sys rss writes <<< "$(least_cpu "$@")"
  awk -v p="$program" -v t="$type" -v u="$user" -v s="$sys" -v m="$rss" -v w="$writes" -v secs="$seconds" \
    'BEGIN { cpu = u + s; printf "| %s | %s | %.3f | %.0f | %.0f %% | %s | %.0f |\n", p, t, 1000 * cpu / secs,
             (cpu > 0 ? secs / cpu : 0), (cpu > 0 ? 100 * s / cpu : 0), w, m / 1024 }'
}

echo "Sound: $seconds s ($groups groups), $wpm wpm, $hz Hz, $rate samples/s; $(nproc) cores, $(uname -r)"
echo "ebook2cw $(dpkg-query -W -f '${Version}' ebook2cw 2> /dev/null), libsndfile $(dpkg-query -W -f '${Version}' libsndfile1 2> /dev/null)"
echo
echo "| program | type | CPU ms per s of sound | times faster than real time | in the kernel | write calls | peak MB |"
echo "|---|---|---:|---:|---:|---:|---:|"
for type in wav flac ogg opus mp3; do
  row tonelark "$type" "$binary" render --wpm $wpm --hz $hz --rate "$rate" text.txt -o "out.$type"
done
# The peer's defaults but speed, pitch and rate; -T 2 keys a square wave
# like Tonelark's.
row ebook2cw "mp3 (16 kbps, -q 5)" ebook2cw -w $wpm -f $hz -s "$rate" -T 2 -o peer text.txt
row ebook2cw "ogg" ebook2cw -O -w $wpm -f $hz -s "$rate" -T 2 -o peer text.txt
echo
ls -l "$work" | awk 'NR > 1 && $NF != "text.txt" && $NF != "time.txt" { print "- " $NF ": " $5 " bytes" }'
