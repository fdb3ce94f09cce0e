# Helpers for end-to-end tests that drive a full-screen program in a
# detached tmux session. Source this file, call tmux_require first, then
# tmux_start_program; everything runs on a private tmux server that is
# removed when the test script ends.
#
#   tmux_require                      exit 0 with "SKIP ..." without tmux
#   tmux_start_program DIR W H CMD... run CMD in a W x H pane; its standard
#                                     output goes to DIR/out.txt, its exit
#                                     code to DIR/rc, the terminal settings
#                                     before and after to DIR/stty.before and
#                                     DIR/stty.after; the pane stays open
#   tmux_start_on_pane DIR W H CMD... the same with CMD writing to the pane
#                                     itself, as from a shell; a line
#                                     BEFORE-PROGRAM comes before it and a
#                                     line AFTER-PROGRAM after it
#   tmux_keys KEY...                  tmux send-keys (Down, Space, C-c, Escape)
#   tmux_screen                       the pane's text, one line per row
#   tmux_scrollback                   the pane's text with its scrollback
#   tmux_program_lines                what the program left on the pane with
#                                     tmux_start_on_pane: the lines between
#                                     the two markers, trailing blanks cut
#   expect_lines FILE                 fails unless tmux_program_lines is
#                                     exactly FILE's lines
#   tmux_screen_colours               the same with colour escape sequences
#   tmux_row N                        row N (1 to 25) of tmux_screen
#   tmux_colour_row N                 row N of tmux_screen_colours
#   tmux_wait_text TEXT [SECONDS]     wait until the pane shows TEXT
#   tmux_wait_file FILE [SECONDS]     wait until FILE exists
#   tmux_pane_flag FORMAT             a tmux format of the pane, e.g.
#                                     '#{alternate_on}'
#   tmux_hang_up                      close the pane's terminal (kill session)
#   tmux_check_restored DIR           fails unless the program's end left the
#                                     terminal as it found it
#   fail MESSAGE                      report and exit 1
#   expect_line FILE LINE             fails unless FILE has LINE (CR ignored)
#   expect_text FILE TEXT             fails unless FILE holds exactly TEXT
#   word_at FILE OFFSET               the 16-bit little-endian word there
#   reorder_board PELKUTLS BUILD-DIR CONFERENCES AREAS
#                                     sets prog (absolute path of PELKUTLS)
#                                     and work (a fresh folder, removed at
#                                     the end, holding a sample board)

# Each start gets a server of its own: a server that kill-server has just
# been told to end may still take a new client, which it then drops with
# "server exited unexpectedly" (seen on a loaded machine).
TMUX_SOCKET="pelk-e2e-$$-0"
TMUX_STARTS=0
TMUX_SESSION="e2e"

fail() {
  echo "FAIL: $*" >&2
  if [[ -n "${TMUX_STARTED:-}" ]]; then
    echo "--- screen ---" >&2
    tmux_screen >&2 || true
  fi
  exit 1
}

tmux_require() {
  if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed"
    exit 0
  fi
  trap tmux_stop EXIT
}

_tmux() { tmux -L "$TMUX_SOCKET" -f /dev/null "$@"; }

tmux_stop() {
  _tmux kill-server >/dev/null 2>&1 || true
  TMUX_STARTED=
}

tmux_start_program() { _tmux_start "> out.txt" "$@"; }
tmux_start_on_pane() { _tmux_start "" "$@"; }

_tmux_start() {
  local redirect="$1" dir="$2" width="$3" height="$4"
  shift 4
  tmux_stop
  TMUX_STARTS=$((TMUX_STARTS + 1))
  TMUX_SOCKET="pelk-e2e-$$-$TMUX_STARTS"
  rm -f "$dir/out.txt" "$dir/rc" "$dir/stty.before" "$dir/stty.after"
  local term=screen
  infocmp tmux-256color >/dev/null 2>&1 && term=tmux-256color
  # The pane's shell survives a hang-up (a trap, which the program does not
  # inherit) so that it still records the exit code when the terminal is
  # closed under the program; only a live pane stays open afterwards.
  local quoted
  quoted="$(printf '%q ' "$@")"
  local script="trap 'hung=1' HUP; cd $(printf '%q' "$dir"); echo BEFORE-PROGRAM;
stty -g > stty.before; $quoted $redirect; echo \$? > rc.tmp;
stty -g > stty.after 2>/dev/null; echo AFTER-PROGRAM; mv rc.tmp rc;
[[ -z \$hung ]] && exec sleep 600"
  _tmux new-session -d -s "$TMUX_SESSION" -x "$width" -y "$height" \
    "env TERM=$term LANG=C.UTF-8 LC_ALL= bash -c $(printf '%q' "$script")"
  TMUX_STARTED=1
}

tmux_keys() { _tmux send-keys -t "$TMUX_SESSION" "$@"; }
tmux_screen() { _tmux capture-pane -p -t "$TMUX_SESSION"; }
tmux_scrollback() { _tmux capture-pane -p -J -S - -t "$TMUX_SESSION"; }
tmux_program_lines() {
  tmux_scrollback | sed -n '/^BEFORE-PROGRAM$/,/^AFTER-PROGRAM$/p' | sed '1d;$d;s/ *$//'
}
tmux_screen_colours() { _tmux capture-pane -p -e -t "$TMUX_SESSION"; }
tmux_row() { tmux_screen | sed -n "${1}p"; }
tmux_colour_row() { tmux_screen_colours | sed -n "${1}p"; }
tmux_pane_flag() { _tmux display-message -p -t "$TMUX_SESSION" "$1"; }
tmux_hang_up() { _tmux kill-session -t "$TMUX_SESSION"; }

tmux_wait_text() {
  local text="$1" limit="${2:-5}" i
  for ((i = 0; i < limit * 20; i++)); do
    tmux_screen | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  fail "the screen did not show \"$text\" within $limit s"
}

tmux_wait_row() {  # ROW TEXT [SECONDS]: waits until screen row ROW reads TEXT
  local row="$1" text="$2" limit="${3:-5}" i
  for ((i = 0; i < limit * 20; i++)); do
    [[ "$(tmux_row "$row")" == "$text" ]] && return 0
    sleep 0.05
  done
  fail "row $row reads \"$(tmux_row "$row")\", not \"$text\", after $limit s"
}

tmux_wait_file() {
  local file="$1" limit="${2:-5}" i
  for ((i = 0; i < limit * 20; i++)); do
    [[ -e "$file" ]] && return 0
    sleep 0.05
  done
  fail "$file did not appear within $limit s"
}

tmux_check_restored() {
  local dir="$1"
  cmp -s "$dir/stty.before" "$dir/stty.after" || fail "terminal settings changed"
  [[ "$(tmux_pane_flag '#{alternate_on}')" == 0 ]] || fail "alternate screen still on"
  [[ "$(tmux_pane_flag '#{cursor_flag}')" == 1 ]] || fail "cursor still hidden"
  [[ "$(tmux_pane_flag '#{keypad_cursor_flag}')" == 0 ]] || fail "cursor keys left in keypad mode"
  tmux_scrollback | grep -qF BEFORE-PROGRAM || fail "the screen before the program was not restored"
}

expect_line() {
  tr -d '\r' <"$1" | grep -qxF -- "$2" || { cat "$1" >&2; fail "$1 lacks the line \"$2\""; }
}

expect_lines() {
  local got
  got="$(tmux_program_lines)"
  [[ "$got" == "$(cat "$1")" ]] || {
    diff <(echo "$got") "$1" >&2
    fail "the pane does not show the program's lines in order (< pane, > expected)"
  }
}

expect_text() {
  [[ "$(cat "$1")" == "$2" ]] || fail "$1 holds \"$(cat "$1")\", not \"$2\""
}

word_at() {
  od -An -tu2 -j "$2" -N2 "$1" | tr -d ' '
}

reorder_board() {
  prog="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
  local board_tool
  board_tool="$(cd "$2" && pwd)/reorder_board"
  [[ -x "$board_tool" ]] || fail "no reorder_board in $2"
  work="$(mktemp -d)"
  trap 'tmux_stop; rm -rf "$work"' EXIT
  "$board_tool" "$work" "$3" "$4" >/dev/null || fail "cannot write the board"
}
