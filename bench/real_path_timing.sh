#!/usr/bin/env bash
# How exactly the real sound path keeps time over a long text, with a peer
# sender measured alongside. Keys random five-character groups at 20 wpm,
# 800 Hz through the program's real Speaker (sound_path_keyer) and sends
# the same text with the peer `cw` through its PulseAudio output; each plays
# into a private sound server's null sink of its own, whose monitor is
# recorded. Beside them, each in a server of its own: the same kind of text
# keyed for as long at 5, 60 and 99 wpm (the drift at every speed), and each
# kind of wait the modes make (tests/sound/sound_path_waits) through libpulse
# and through ALSA.
# real_path_timing then finds every tone and compares every edge with each
# program's ideal, in samples. The two play at the same time, each into a
# server of its own, so both meet the same machine. Prints the figures and
# puts them under "## real_path_timing" (or, under load,
# "## real_path_timing_under_load") in bench/RESULTS.md (only that section
# is touched).
#
#   bench/real_path_timing.sh BUILD_DIR [MINUTES] [load]
#
# MINUTES (10) is how long the program keys the text; the peer takes longer
# (its dit is longer): a run of 10 takes about 15 minutes in all. With
# `load`, a parallel build of this project (make -j, twice as many jobs as
# cores, over and over from clean) runs alongside the whole time.
#   REAL_PATH_TIMING_RESULTS=file  writes the section there instead
#   REAL_PATH_TIMING_KEEP=folder   keeps the recordings and logs there
set -uo pipefail
if [ $# -lt 1 ] || [ $# -gt 3 ] || { [ $# -eq 3 ] && [ "$3" != load ]; }; then
  echo "usage: bench/real_path_timing.sh BUILD_DIR [MINUTES] [load]" >&2
  exit 64
fi
build=$(cd "$1" && pwd) || exit 64
minutes=${2:-10}
under_load=${3:-}
bench_dir=$(cd "$(dirname "$0")" && pwd)
section_name=real_path_timing
[ -n "$under_load" ] && section_name=real_path_timing_under_load
results=${REAL_PATH_TIMING_RESULTS:-$bench_dir/RESULTS.md}
keyer=$build/tests/sound/sound_path_keyer
waits=$build/tests/sound/sound_path_waits
timing=$build/bench/real_path_timing
readonly other_speeds="5 60 99"

unset CW_OPTIONS  # the peer's own defaults, not this machine's
# One rate for the sink, the recorder and every client, as in the sound test.
readonly rate_hz=44100 tone_hz=800 speed_wpm=20 seed=1

source "$bench_dir/../tests/sound/private_sound_server.sh"
missing=$(sound_server_missing)
if [ -n "$missing" ]; then
  echo "real_path_timing needs the Debian packages:$missing (make setup installs them)" >&2
  exit 1
fi
for program in "$keyer" "$waits" "$timing"; do
  [ -x "$program" ] || { echo "no $program: build $build first" >&2; exit 1; }
done

work=$(mktemp -d /tmp/tonelark-real-path-timing.XXXXXX)
load_pid=""
cleanup() {
  [ -n "$load_pid" ] && kill -- -"$load_pid" 2>/dev/null
  stop_recorder
  stop_sound_server
  if [ -n "${REAL_PATH_TIMING_KEEP:-}" ]; then
    mkdir -p "$REAL_PATH_TIMING_KEEP" && cp -r "$work"/. "$REAL_PATH_TIMING_KEEP"/
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

seconds=$(awk -v m="$minutes" 'BEGIN { printf "%.3f", m * 60 }')
"$timing" text "$seconds" "$seed" "$speed_wpm" > "$work/text.txt" || exit 1
groups=$(wc -w < "$work/text.txt")
characters=$(tr -d ' \n' < "$work/text.txt" | wc -c)
echo "text: $groups groups of five letters and digits (seed $seed), $characters characters"

# record NAME LIMIT_SECONDS COMMAND...: plays the text with COMMAND (on its
# standard input, too) into a fresh private server, recording the sink into
# $work/NAME/recording.f32, and notes the stream the client opened.
record() {
  local name=$1 limit=$2
  shift 2
  local dir="$work/$name"
  mkdir -p "$dir"
  trap 'stop_recorder; stop_sound_server' EXIT
  start_sound_server "$dir" "$rate_hz" || return 1
  if [ -n "${fast_recorder:-}" ]; then
    PULSE_LATENCY_MSEC=1 start_recorder "$dir/recording.f32" || return 1
  else
    start_recorder "$dir/recording.f32" || return 1
  fi
  (sleep 6; pactl list sink-inputs > "$dir/sink-inputs.txt" 2>&1) &
  local probe=$!
  local started=$SECONDS
  timeout "$limit" "$@" < "${text_file:-$work/text.txt}" > "$dir/stdout.txt" 2> "$dir/stderr.txt"
  local status=$?
  sleep 0.3
  stop_recorder
  wait "$probe"
  stop_sound_server
  echo "$name: played for $((SECONDS - started)) s, exit status $status"
  if [ -s "$dir/stderr.txt" ]; then
    echo "$name wrote to stderr:"
    head -n 5 "$dir/stderr.txt"
  fi
  return "$status"
}

# The client's stream as the server saw it: sample format, buffering and
# resampling.
stream_of() {
  local inputs="$work/$1/sink-inputs.txt"
  field() { sed -n "s/^[[:space:]]*$1: //p" "$inputs" 2>/dev/null | head -n 1; }
  local format latency method
  format=$(field "Sample [A-Za-z]*")
  latency=$(field "Buffer Latency")
  method=$(field "Resample method")
  printf '%s, buffer latency %s, resample method %s' "${format:-not seen}" "${latency:-not seen}" \
    "${method:-not seen}"
}

# measure NAME [LABEL WPM TEXT_FILE]: the figures of $work/NAME/recording.f32
# into $work/NAME/figures.txt.
measure() {
  local name=$1 label=${2:-$1} wpm=${3:-$speed_wpm} text=${4:-$work/text.txt}
  "$timing" measure "$label" "$work/$name/recording.f32" "$rate_hz" "$tone_hz" "$wpm" "$text" \
    > "$work/$name/figures.txt"
  local status=$?
  cat "$work/$name/figures.txt"
  [ -n "${REAL_PATH_TIMING_KEEP:-}" ] || rm -f "$work/$name/recording.f32"
  return "$status"
}

limit=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 1.6 + 60 }')

# The load: this project built from clean, over and over, with twice as many
# compile jobs as cores, in a process group of its own.
load_builds=0
if [ -n "$under_load" ]; then
  jobs=$(($(nproc) * 2))
  setsid bash -c '
    while :; do
      rm -rf "$1/load"
      cmake -S "$2" -B "$1/load" -DCMAKE_BUILD_TYPE=Release > /dev/null 2>&1 &&
        make -C "$1/load" -j "$3" > /dev/null 2>&1
      echo built >> "$1/load_builds.txt"
    done' load "$work" "$bench_dir/.." "$jobs" &
  load_pid=$!
  sleep 20  # the build well under way
  echo "load: make -j $jobs of this project, from clean, over and over"
fi

# The peer, at its own settings for 20 wpm and 800 Hz (weighting and gap at
# their defaults), through PulseAudio, so PULSE_SERVER takes it to the
# private server. It echoes what it sends on stdout. Both play at once.
peer_version=$(dpkg-query -W -f='${Version}' cw 2>/dev/null)
peer_reason=""
record tonelark "$limit" "$keyer" "$tone_hz" "$speed_wpm" "$(cat "$work/text.txt")" &
tonelark_pid=$!
cw_pid=""
if command -v cw > /dev/null; then
  record cw "$limit" cw --system=pulseaudio --wpm="$speed_wpm" --tone="$tone_hz" &
  cw_pid=$!
fi
other_pids=""
for wpm in $other_speeds; do
  "$timing" text "$seconds" "$seed" "$wpm" > "$work/text-$wpm.txt" || exit 1
  text_file="$work/text-$wpm.txt" record "tonelark-$wpm" "$limit" "$keyer" "$tone_hz" "$wpm" \
    "$(cat "$work/text-$wpm.txt")" &
  other_pids+=" $!"
done
# The libpulse round with the recorder at 1 ms, as in the sound test: at its
# default latency the null sink drops the first milliseconds of a stream
# that starts again after idle (see the results).
fast_recorder=1 record waits-pulse 120 env -u TONELARK_SOUND "$waits" play &
waits_pulse_pid=$!
record waits-alsa 120 env TONELARK_SOUND=alsa "$waits" play &
waits_alsa_pid=$!
wait "$tonelark_pid"
tonelark_status=$?
cw_status=1
[ -n "$cw_pid" ] && { wait "$cw_pid"; cw_status=$?; }
if [ -n "$load_pid" ]; then
  kill -- -"$load_pid" 2>/dev/null
  wait "$load_pid" 2>/dev/null
  load_pid=""
  load_builds=$(wc -l < "$work/load_builds.txt" 2>/dev/null || echo 0)
  echo "load: $load_builds builds finished while the two played"
fi

status=0
if [ "$tonelark_status" -eq 0 ]; then
  measure tonelark || status=1
else
  echo "| tonelark | nominal | | not recorded | | | | | |" > "$work/tonelark/figures.txt"
  status=1
fi
set -- $other_pids
for wpm in $other_speeds; do
  if wait "$1"; then
    measure "tonelark-$wpm" "tonelark at $wpm wpm" "$wpm" "$work/text-$wpm.txt" || status=1
  else
    echo "| tonelark at $wpm wpm | nominal | | not recorded | | | | | |" > "$work/tonelark-$wpm/figures.txt"
    status=1
  fi
  shift
done
for backend in pulse alsa; do
  pid_name="waits_${backend}_pid"
  if wait "${!pid_name}"; then
    "$waits" check "$work/waits-$backend/recording.f32" "$rate_hz" > "$work/waits-$backend/figures.txt" || status=1
  else
    echo "not recorded" > "$work/waits-$backend/figures.txt"
    status=1
  fi
  cat "$work/waits-$backend/figures.txt"
done
if [ -z "$cw_pid" ]; then
  peer_reason="cw is not installed (make bench-setup installs it)"
elif [ "$cw_status" -ne 0 ]; then
  peer_reason="cw did not play through the private server: $(head -n 3 "$work/cw/stderr.txt" | tr '\n' ' ')"
elif ! measure cw; then
  peer_reason="the tones heard from cw do not match the text (see the figures)"
fi
[ -n "$peer_reason" ] && echo "peer: $peer_reason"

section() {
  echo "## $section_name"
  echo
  echo "What a learner hears, timed over a long text: $groups random five-character groups (letters and digits," \
    "seed $seed, $characters characters) that Tonelark keys in $minutes min at $speed_wpm wpm, $tone_hz Hz," \
    "through its real Speaker (tests/sound/sound_path_keyer), and the same text from the peer sender \`cw\`" \
    "(Debian package cw ${peer_version:-not installed}, \`cw --system=pulseaudio --wpm=$speed_wpm" \
    "--tone=$tone_hz\`, weighting and gap at their defaults). The two play at the same time, each into a" \
    "private PulseAudio server's null sink of its own, recorded from its monitor; $rate_hz samples/s at the" \
    "sink, the recorder and both clients." \
    "Edges are where the envelope crosses half the tone's level, the envelope being the tone's fundamental by" \
    "complex demodulation at its pitch (mixed down, three one-period means, the magnitude: FindTones in" \
    "harness/recording_analysis, which tests/sound/recording_analysis_test.cpp reads back from synthetic" \
    "keying of known timing to 0.05 samples); every edge is compared with the ideal," \
    "aligned at the first rise. Errors in samples (ms)."
  echo
  if [ -n "$under_load" ]; then
    echo
    echo "Under load: all the while, a parallel build of this project (\`make -j $jobs\`, twice as many jobs as" \
      "the $(nproc) cores, over and over from clean; $load_builds builds finished during the run). Goal: 0 broken" \
      "tones (dropouts) for Tonelark, with the peer's figure beside it."
  fi
  echo
  echo "Build: commit $(git -C "$bench_dir" rev-parse --short HEAD 2>/dev/null || echo unknown), Release."
  echo
  echo "Goal: every edge within 1 sample of the ideal and 0 drift, for Tonelark; the peer is measured alongside," \
    "against its own ideal."
  echo
  echo "| program | ideal | dit ms | elements found | tones broken | largest tone error | largest silence error | largest edge error | drift at the end |"
  echo "|---|---|---:|---|---:|---:|---:|---:|---:|"
  grep -h '^| ' "$work/tonelark/figures.txt" 2>/dev/null
  for wpm in $other_speeds; do grep -h '^| ' "$work/tonelark-$wpm/figures.txt" 2>/dev/null; done
  grep -h '^| ' "$work/cw/figures.txt" 2>/dev/null
  echo
  echo "The same kind of text at 5, 60 and 99 wpm (its own groups for as long, seed $seed) plays beside the" \
    "main run, each into a server of its own: *drift at the end* is the last edge against the ideal."
  echo
  echo "### Each kind of wait"
  echo
  echo "In the same run, each into a server of its own: tests/sound/sound_path_waits keys the waits the modes" \
    "make through the real Speaker, once through libpulse and once through ALSA, and compares the recording" \
    "with the same script on the simulated PC (the keyed timeline). Each pause is the silence between the" \
    "half-level crossings around it; every other tone and silence is reported as the largest error of its run." \
    "Goal: every pause within 1 ms of keyed, every element and gap within a quarter of a sample. The peer's" \
    "word gap in this run, for comparison: $(sed -n 's/.*silences \([0-9. ]*\) dits.*/\1/p' "$work/cw/figures.txt" 2>/dev/null | head -n 1 | awk '{print $NF}') dits against its 7 (see its measured line below)."
  echo
  for backend in pulse alsa; do
    echo "Through $([ "$backend" = pulse ] && echo libpulse || echo ALSA):"
    echo
    grep -v '^heard ' "$work/waits-$backend/figures.txt" | sed 's/^/- /'
    echo
  done
  echo "Ideals: *nominal* is the documented timing (Tonelark: what its Keyer is asked to send, a dit of" \
    "20.55 / wpm ticks times the speed bracket's factor, 1 dit between elements, 4 between characters, 7" \
    "between words, each tone heard between its half-level points for exactly its keyed length; cw: its manual's dit of 1.2 s / wpm and gaps of 1, 3 and 7" \
    "dits, with its edge as measured); *fitted* takes every kind of tone and silence (dit, dah, element," \
    "character and word gap) at its length as measured, the dit being the recording's one-dit tones. A" \
    "measured length is the mean of those within 2 samples of their median, broken tones left out; the" \
    "edge (a tone is heard that much shorter than keyed, its silence that much longer) is half the" \
    "difference between a dit's element gap and the dit. A *broken* tone has a silence of under a quarter" \
    "dit inside it (a dropout) and counts as one element."
  echo
  grep -h '^- ' "$work/tonelark/figures.txt" "$work/cw/figures.txt" 2>/dev/null
  echo "- streams as the server saw them: tonelark $(stream_of tonelark); cw $(stream_of cw)" \
    "(resample method n/a or copy: no rate conversion)"
  if [ -n "$peer_reason" ]; then echo "- peer: $peer_reason"; fi
  echo "- limits: Tonelark keys every edge at its exact time, between samples where it falls between them" \
    "(cw's lengths come out in whole samples); the half-level crossings are interpolated between samples." \
    "The null sink runs" \
    "on the server's timer, but the clients and the recorder all count its samples, so the recording holds" \
    "the samples rendered, not wall-clock time: a client that falls behind (a dropout) shows as a" \
    "silence it did not key; for a stream that waits for its samples (the peer's) everything after it" \
    "comes late, while Tonelark's stream has no prebuffer, so the server plays on by its clock, drops" \
    "what came late, and what follows stays on its keyed time. Dropouts hang on the moment's scheduling, so" \
    "their number varies from run to run."
  echo
  local argument=""
  [ "$minutes" = 10 ] || argument=" $minutes"
  [ -n "$under_load" ] && argument="${argument:- 10} load"
  echo "Reproduce (about $(awk -v m="$minutes" 'BEGIN { printf "%.0f", m * 1.45 + 1 }') minutes):" \
    "\`make bench-setup && cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build &&" \
    "bench/real_path_timing.sh build$argument\`"
}
section > "$work/section.md"
echo
cat "$work/section.md"

# Read the results file only now (others write theirs meanwhile) and put the
# section in place of the old one, or at the end.
touch "$results"
awk -v section_file="$work/section.md" -v name="$section_name" '
  function put() { while ((getline line < section_file) > 0) print line; put_done = 1 }
  $0 == "## " name { put(); skipping = 1; next }
  skipping && /^## / { skipping = 0; print "" }
  skipping { next }
  { print; last = $0 }
  END { if (!put_done) { if (NR > 0 && last != "") print ""; put() } }
' "$results" > "$work/results.md" && cat "$work/results.md" > "$results"
echo "written to $results"
exit "$status"
