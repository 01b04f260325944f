#!/usr/bin/env bash
# A DEFAULT.VAL that stops start-up, on the real terminal: whatever bytes an
# item holds (an escape sequence that would rename the window and clear the
# screen, a NUL, ten megabytes) and whichever item cannot be keyed, the
# program ends with status 1 and one clean line naming the item, and no
# byte of the item reaches the terminal raw. Every byte the program writes
# to the terminal is recorded (tmux pipe-pane) and checked.
#
#   startup_errors.sh BINARY DATA
set -euo pipefail
source "$(dirname "$0")/lib.sh"
smoke_init "$1" "$2"

readonly rest=',20,1,10,400,1200,10,30,"Off",0'
readonly -a cases=(escape nul huge gap_factor spacing freq_low speed_high)
readonly -A expected=(
  [escape]='DEFAULT.VAL: item 1 (toneHz) is not a number: "^[]0;owned^G^[[2J800"'
  [nul]='DEFAULT.VAL: item 1 (toneHz) is not a number: "8^@00"'
  [huge]="DEFAULT.VAL: item 1 (toneHz) is not a number: \"$(printf 'x%.0s' $(seq 1 40))\"..."
  [gap_factor]='DEFAULT.VAL: item 3 (charGapFactor) cannot be keyed: "-1" (it must be a factor of 0 or more that keeps the character gap under 65536 ticks)'
  [spacing]='DEFAULT.VAL: item 4 (spacing) cannot be keyed: "-10" (it must be a spacing of 0 or more that keeps the character gap under 65536 ticks)'
  [freq_low]='DEFAULT.VAL: item 5 (randFreqLow) cannot be keyed: "20" (it must be a pitch of 37 to 32767 Hz)'
  [speed_high]='DEFAULT.VAL: item 8 (randSpeedHigh) cannot be keyed: "0" (it must be a speed of .001 wpm or more)'
)

write_settings() {
  case $1 in
    escape) printf '\033]0;owned\007\033[2J800%s\r\n' "$rest" ;;
    nul) printf '8\00000%s\r\n' "$rest" ;;
    huge) head -c 10000000 /dev/zero | tr '\0' x; printf '%s\r\n' "$rest" ;;
    gap_factor) printf '800,20,-1,10,400,1200,10,30,"Off",0\r\n' ;;
    spacing) printf '800,20,1,-10,400,1200,10,30,"Off",0\r\n' ;;
    freq_low) printf '800,20,1,10,20,1200,10,30,"Off",0\r\n' ;;
    speed_high) printf '800,20,1,10,400,1200,10,0,"Off",0\r\n' ;;
  esac
}

# The pane waits for the recording to begin before it starts the program.
readonly pane_script="$work/pane.sh"
cat > "$pane_script" <<'PANE'
cd "$1" || exit 1
shift
while [ ! -e go ]; do sleep 0.05; done
"$@"
echo $? > status.txt
touch ended.txt
exec sleep 600
PANE

run_case() {
  local name=$1
  session="start-$name"
  run="$work/$session"
  mkdir -p "$run"
  cp "$data"/* "$run"/
  write_settings "$name" > "$run/DEFAULT.VAL"
  tm new-session -d -s "$session" -x 100 -y 30 bash "$pane_script" "$run" env TONELARK_SOUND=off "$binary"
  tm pipe-pane -t "$session" -o "cat > '$run/terminal.bytes'"
  touch "$run/go"
  wait_for_exit
  [ "$status" = 1 ] || fail "$name: exit status $status, not 1"
  sleep 0.2  # the last bytes through the pipe
  # The message is what follows the last control sequence (the one that
  # gives the terminal back): one line, nothing else.
  local last
  last=$(perl -0777 -ne 'print $1 if /\e(?:\[[0-9;?]*[A-Za-z]|[>=]|\(B)([^\e]*)\z/s' "$run/terminal.bytes" | tr -d '\r')
  [ "$last" = "${expected[$name]}" ] || fail "$name: the line written was $(printf '%s' "$last" | cat -v | head -c 300)"
  ! grep -q "owned$(printf '\007')" "$run/terminal.bytes" || fail "$name: the item's escape sequence reached the terminal"
  echo "ok: $name: $last"
}

failures=0
pids=()
for name in "${cases[@]}"; do
  run_case "$name" > "$work/$name.log" 2>&1 &
  pids+=($!)
done
for i in "${!cases[@]}"; do
  wait "${pids[$i]}" || failures=$((failures + 1))
  cat "$work/${cases[$i]}.log"
done
[ "$failures" = 0 ] || { echo "$failures of ${#cases[@]} cases failed"; exit 1; }
echo "smoke: every start-up error was one clean line"
