#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs every one for SECONDS, all at
# the same time, starting from the seeds in fuzz/corpus/<target>/ and from
# what earlier runs in BUILD found. A crash or a failed property leaves its
# input in BUILD/crashes/ and makes the exit status 1.
#
#   fuzz/run.sh SECONDS [BUILD] [repeatable]     (BUILD defaults to build-fuzz)
#
# "repeatable" (the short round of make test) starts from the checked-in
# seeds alone, with a fixed random seed, and keeps nothing it finds, so that
# two runs on the same sources try the same inputs.
#
# The seeds are text, one input a file: the bytes written with printf's
# escapes (\r, \n, \xHH), the file's own last line end not counted. A
# .repeat seed is made of lines "COUNT TEXT", TEXT (escapes as above) written
# COUNT times, for inputs too long to keep as they stand.
#
# The targets that read files take inputs past two of the 64 KiB pieces a
# line is read in (libFuzzer would stop at 4096 bytes).
set -uo pipefail
seconds=${1:?usage: fuzz/run.sh SECONDS [BUILD]}
build=${2:-build-fuzz}
repeatable=${3:-}
root=$(cd "$(dirname "$0")/.." && pwd)
targets=(settings_file file_lines number_text key_decoder)
declare -A max_len=([settings_file]=140000 [file_lines]=140000)

# TEXT written COUNT times, by doubling.
repeated() {
  local text count=$2 out=""
  text=$(printf '%b' "$1")
  while ((count > 0)); do
    if ((count & 1)); then out+=$text; fi
    text+=$text
    count=$((count >> 1))
  done
  printf '%s' "$out"
}

if ! command -v clang++ > /dev/null; then
  echo "fuzz: clang++ is missing (make test installs clang and libclang-rt-dev)"
  exit 1
fi
mkdir -p "$build"
build=$(cd "$build" && pwd)
if [ ! -f "$build/CMakeCache.txt" ]; then
  if ! CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
       > "$build/configure.log" 2>&1; then
    cat "$build/configure.log"
    exit 1
  fi
fi
if ! cmake --build "$build" -j "$(nproc 2> /dev/null || echo 2)" > "$build/build.log" 2>&1; then
  grep -E "error|Error" "$build/build.log" | head -n 40
  exit 1
fi

mkdir -p "$build/crashes" "$build/logs"
declare -A pids
for target in "${targets[@]}"; do
  seeds="$build/seeds/$target"
  found="$build/found/$target"
  options=()
  if [ "$repeatable" = repeatable ]; then
    found="$build/found-this-round/$target"
    rm -rf "$found"
    options=(-seed=1)
  fi
  rm -rf "$seeds"
  mkdir -p "$seeds" "$found"
  for seed in "$root/fuzz/corpus/$target"/*.seed; do
    printf '%b' "$(cat "$seed")" > "$seeds/$(basename "$seed" .seed)"
  done
  for seed in "$root/fuzz/corpus/$target"/*.repeat; do
    [ -e "$seed" ] || continue
    while read -r count text; do
      repeated "$text" "$count"
    done < "$seed" > "$seeds/$(basename "$seed" .repeat)"
  done
  if [ -n "${max_len[$target]:-}" ]; then
    options+=(-max_len="${max_len[$target]}")
  fi
  "$build/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "${options[@]}" -artifact_prefix="$build/crashes/$target-" "$found" "$seeds" \
    > "$build/logs/$target.log" 2>&1 &
  pids[$target]=$!
done

status=0
for target in "${targets[@]}"; do
  wait "${pids[$target]}"
  result=$?
  log="$build/logs/$target.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  coverage=$(grep -oE 'cov: [0-9]+' "$log" | tail -n 1)
  if [ "$result" -eq 0 ]; then
    echo "fuzz $target: ${runs:-?} inputs in ${seconds} s, ${coverage:-cov: ?}, no failure"
  else
    status=1
    echo "fuzz $target: FAILED (status $result); the end of $log:"
    grep -vE '^#[0-9]+' "$log" | tail -n 30
    echo "reproduce with: $build/${target}_fuzz $build/crashes/$target-*"
  fi
done
exit $status
