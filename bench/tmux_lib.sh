# shellcheck shell=bash
# Sourced by the benchmarks that drive the real program, and the peer cwcp,
# in a terminal: one private tmux server (its own -L socket, no user config)
# with one window at a time, and the keys of both programs' menus. Waits
# have generous limits; nothing here measures time.
#
#   tmux_open WIDTH HEIGHT COMMAND   a new window running COMMAND (exec'd)
#   tmux_close                       ends the window and the server
#   screen_text, wait_for TEXT, keys KEY..., pane_pid
#   tonelark_open WORK BINARY [ENV=VALUE...]
#                                    the program in WORK (its files from data/
#                                    where WORK lacks them), waits for the main
#                                    menu and a second more
#   tonelark_menu_item N             takes item N of the main menu
#   cwcp_open ARGS...                the peer, waits for its mode menu
#   cwcp_select NAME                 moves the peer's menu bar to mode NAME
#   cwcp_mode NAME                   and starts it
#
# The caller's EXIT trap should call tmux_close.

readonly bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly tonelark_data="$bench_dir/../data"
tmux_socket="tonelark-bench-$$"

tmux_stderr=$(mktemp /tmp/tonelark-bench-stderr.XXXXXX)

tmux_open() {
  local width=$1 height=$2 command=$3
  tmux -L "$tmux_socket" -f /dev/null new-session -d -x "$width" -y "$height" "exec $command 2> '$tmux_stderr'"
  # The window keeps its size whatever client comes and goes.
  tmux -L "$tmux_socket" set-option -g window-size manual
}

# Returns once the server and the program in its window have ended, so the
# next window neither meets a dying server nor shares the sound with them.
tmux_close() {
  local server program pid
  server=$(tmux -L "$tmux_socket" display-message -p '#{pid}' 2> /dev/null)
  program=$(pane_pid 2> /dev/null)
  tmux -L "$tmux_socket" kill-server 2> /dev/null
  for pid in $server $program; do
    for _ in $(seq 1 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.05; done
  done
  rm -f "$tmux_stderr"
  return 0
}

screen_text() { tmux -L "$tmux_socket" capture-pane -p; }

keys() { tmux -L "$tmux_socket" send-keys "$@"; }

pane_pid() { tmux -L "$tmux_socket" list-panes -F '#{pane_pid}'; }

# Fails (with the screen, or what the program said, on stderr) when TEXT
# does not show within 30 s or the program ends first.
wait_for() {
  for _ in $(seq 1 300); do
    if ! tmux -L "$tmux_socket" has-session 2> /dev/null; then
      echo "the program ended before showing: $1" >&2
      cat "$tmux_stderr" >&2 2> /dev/null
      return 1
    fi
    screen_text | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "never saw: $1" >&2
  screen_text >&2
  return 1
}

tonelark_open() {
  local folder=$1 program=$2
  shift 2
  cp -n "$tonelark_data"/* "$folder"/
  tmux_open 80 25 "env -C '$folder' $* '$program'"
  wait_for "MAIN MENU" || return 1
  # A new stream on the sound server may stand still for a while.
  sleep 1
}

tonelark_menu_item() {
  keys Home
  for _ in $(seq 2 "$1"); do keys Down; done
  keys Enter
}

cwcp_open() {
  tmux_open 80 25 "cwcp $*"
  wait_for "Exit (F12)" || return 1
  sleep 1
}

# The mode menu is a column of names under "Mode"; the bar starts on the first.
cwcp_select() {
  local first row
  first=$(screen_text | grep -n "Letter Groups" | head -n 1 | cut -d: -f1)
  row=$(screen_text | grep -nF -- " $1 " | head -n 1 | cut -d: -f1)
  [ -n "$first" ] && [ -n "$row" ] || { echo "no mode $1 in cwcp's menu" >&2; return 1; }
  for _ in $(seq "$first" $((row - 1))); do keys Down; done
}

cwcp_mode() { cwcp_select "$1" && keys Enter; }
