# What the smoke tests share: the real program in a private tmux server, each
# run in a session and a folder of its own, waits with generous limits
# (nothing here measures time), and the check that the terminal was given
# back as it was found. Source it, then call smoke_init BINARY DATA; it
# defines functions only. A run's session and folder are in $session and
# $run, so runs may go on side by side in subshells.

smoke_lib=$(realpath "${BASH_SOURCE[0]}")

# The five terminal modes a learner's shell depends on.
readonly smoke_modes='^-?(icanon|echo|isig|icrnl|opost)$'
# What the pane's shell prints once the program has ended.
readonly smoke_shell_again="Back at the shell."

smoke_init() {
  binary=$1
  data=$2
  work=$(mktemp -d /tmp/tonelark-smoke.XXXXXX)
  socket="tonelark-smoke-$$"
  session=""
  run=""
  trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
}

tm() { tmux -L "$socket" -f /dev/null "$@"; }

# The pane's side of start_program: notes the modes and the program's
# process id, runs COMMAND..., then notes its status and the modes again
# (status.txt, after.txt; ended.txt last, once both are complete). What the
# shell itself says of how the program ended ("Terminated" when a signal
# ended it) goes to shell_notes.txt, not the screen; the program's own
# stderr still reaches the terminal.
pane_main() {
  cd "$1" || exit 1
  shift
  stty -a > before.txt
  {
    (
      echo "$BASHPID" > pid.txt
      exec "$@" 2>&3
    )
    echo $? > status.txt
  } 3>&2 2> shell_notes.txt
  stty -a > after.txt
  touch ended.txt
  echo "$smoke_shell_again"
  exec sleep 600
}

# start_program NAME [VAR=VALUE | -u VAR]...: session NAME runs the program
# with that environment (env's arguments) in a new folder $work/NAME that
# holds the data files; the terminal is 100 x 30.
start_program() {
  session=$1
  shift
  run="$work/$session"
  mkdir -p "$run"
  cp "$data"/* "$run"/
  # shellcheck disable=SC2016  # expanded by the pane's bash
  tm new-session -d -s "$session" -x 100 -y 30 \
    bash -c 'source "$0" && pane_main "$@"' "$smoke_lib" "$run" env "$@" "$binary"
}

fail() {
  echo "FAIL ($session): $*"
  echo "--- the screen:"
  screen_text || true
  exit 1
}

screen_text() { tm capture-pane -p -t "$session"; }

# The screen's text with every run of spaces and line ends made one space,
# so a phrase is found wherever the screen breaks it.
screen_words() { screen_text | tr -s '\n ' ' '; }

# Rows FIRST..LAST of the 80 x 25 picture; capture-pane's options may follow
# (-e: with the colours). Centred in the 100 x 30 pane, the picture's row R
# is the pane's line R + 1 (lines count from 0).
readonly smoke_picture_shift=1
picture_rows() {
  local first=$(($1 + smoke_picture_shift)) last=$(($2 + smoke_picture_shift))
  shift 2
  tm capture-pane -p -t "$session" -S "$first" -E "$last" "$@"
}

on_screen() {
  local words
  words=$(screen_words)
  [[ $words == *"$1"* ]]
}

# Waits until COMMAND... succeeds; fails saying that WHAT never came.
wait_until() {
  local what=$1
  shift
  for _ in $(seq 1 300); do
    "$@" && return 0
    sleep 0.1
  done
  fail "never saw $what"
}

wait_for() { wait_until "\"$1\"" on_screen "$1"; }
wait_for_file() { wait_until "the file $1" test -e "$run/$1"; }

pane_flag() { tm display -p -t "$session" "#{$1}"; }

keys() { tm send-keys -t "$session" "$@"; }
typed() { tm send-keys -t "$session" -l "$1"; }

program_pid() { cat "$run/pid.txt"; }

# Waits for the program to end; its exit status is then in $status.
wait_for_exit() {
  wait_for_file ended.txt
  # shellcheck disable=SC2034  # read by the scripts
  status=$(cat "$run/status.txt")
}

# The five modes as stty -a wrote them to FILE, one a line, sorted.
tty_modes() { tr ' ' '\n' < "$1" | grep -E "$smoke_modes" | sort; }

# After the program ended: the shell's modes as before, the cursor shown,
# the shell's own screen back with nothing on it but the shell's line, in
# the terminal's own colours.
check_terminal_given_back() {
  local changed
  changed=$(diff <(tty_modes "$run/before.txt") <(tty_modes "$run/after.txt") | grep '^[<>]' | tr '\n' ' ' || true)
  [ -z "$changed" ] || fail "terminal modes not restored (< before, > after): $changed"
  wait_for "$smoke_shell_again"
  [ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor was left hidden"
  [ "$(pane_flag alternate_on)" = 0 ] || fail "the alternate screen was left on"
  local left
  left=$(tm capture-pane -p -e -t "$session" | grep -v '^$' || true)
  [ "$left" = "$smoke_shell_again" ] ||
    fail "the shell's screen holds more than its line, or colours stayed set: $(printf '%s' "$left" | cat -v)"
}

# The program holds the terminal: its own screen, not the shell's.
check_program_has_terminal() {
  [ "$(pane_flag alternate_on)" = 1 ] || fail "the program does not use the alternate screen"
}

# From the main menu into Random Characters (item 8), started, sending.
start_random_characters() {
  wait_for "Tonelark 3.01 - MAIN MENU"
  keys End Up Enter
  wait_for "random code - press key to begin"
  keys x
  wait_for "random code - press key to exit"
}

# What Random Characters has echoed so far (rows 4 to 25), without spaces.
sent_text() { picture_rows 4 25 | tr -d ' \n'; }

sent_beyond() {
  local sent
  sent=$(sent_text)
  [ "${#sent}" -gt "$1" ]
}

# Waits until the echo holds more than COUNT characters.
wait_for_sent_beyond() { wait_until "an echo of more than $1 characters" sent_beyond "$1"; }
