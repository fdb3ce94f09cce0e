# End to end: the list editor on a real terminal (tmux, 80x25) through the
# dragdemo tool, with standard output redirected to a file.
# Usage: bash dragdemo_tmux_e2e.sh <pelkutls> <build-dir>
set -uo pipefail
source "$(dirname "$0")/tmux_lib.sh"
tmux_require

dragdemo="$(cd "$2" && pwd)/dragdemo"
[[ -x "$dragdemo" ]] || fail "no dragdemo in $2"
work="$(mktemp -d)"
trap 'tmux_stop; rm -rf "$work"' EXIT

# Without a controlling terminal: one line, exit code 97.
if command -v setsid >/dev/null; then
  setsid -w "$dragdemo" 5 </dev/null >"$work/notty.txt" 2>&1
  rc=$?
  [[ $rc == 97 ]] || fail "no terminal: exit code $rc"
  grep -q "needs a terminal" "$work/notty.txt" || fail "no terminal: $(cat "$work/notty.txt")"
fi

# The editor itself.
tmux_start_program "$work" 80 25 "$dragdemo" 30
tmux_wait_text "Space to toggle dragging"
[[ "$(tmux_row 25)" == "Space to toggle dragging, cursor up/down to move and ESC to exit." ]] ||
  fail "help line: $(tmux_row 25)"
[[ "$(tmux_row 1)" == " Item 00 Käyttäjät" ]] || fail "row 1: $(tmux_row 1)"
tmux_colour_row 1 | grep -qE '44m' || fail "no blue cursor bar on row 1"
tmux_colour_row 25 | grep -qE '44m' || fail "help line not on blue"

tmux_keys Down Down Space Down Down
tmux_wait_row 5 " Item 02 Käyttäjät"
tmux_colour_row 5 | grep -qE '41m' || fail "no red bar while dragging"
tmux_colour_row 5 | grep -qE '(93|1;33|33;1)m|\[1m.*33m|33m.*\[1m' || fail "no yellow text on the red bar"
[[ "$(tmux_row 3)" == " Item 03 Käyttäjät" ]] || fail "row 3: $(tmux_row 3)"

# Ctrl-C, Ctrl-\ and Ctrl-Z never interrupt it; Home and PgDn do nothing.
tmux_keys C-c 'C-\' C-z Home NPage
sleep 0.3
[[ -e "$work/rc" ]] && fail "the program ended on a stop key (exit code $(cat "$work/rc"))"
[[ "$(tmux_row 5)" == " Item 02 Käyttäjät" ]] || fail "a stop key changed the list"

tmux_keys Escape
tmux_wait_file "$work/rc" 10
[[ "$(cat "$work/rc")" == 0 ]] || fail "exit code $(cat "$work/rc")"
expect_line "$work/out.txt" "Items: 30"
expect_line "$work/out.txt" \
  "NewPosition: 0 1 4 2 3 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29"
[[ "$(wc -l <"$work/out.txt")" == 2 ]] || fail "screen output leaked into standard output"
LC_ALL=C grep -q $'\e' "$work/out.txt" && fail "escape sequences in standard output"
tmux_check_restored "$work"

# A terminal smaller than 80x25: one line, exit code 97, nothing shown.
tmux_start_program "$work" 79 25 "$dragdemo" 5
tmux_wait_file "$work/rc" 10
[[ "$(cat "$work/rc")" == 97 ]] || fail "small terminal: exit code $(cat "$work/rc")"
grep -q "needs at least 80x25" "$work/out.txt" || fail "small terminal: $(cat "$work/out.txt")"
tmux_screen | grep -q "Space to toggle" && fail "small terminal: the editor was shown"
tmux_check_restored "$work"

# The terminal goes away while the editor waits: a clear line, exit code 97.
tmux_start_program "$work" 80 25 "$dragdemo" 5
tmux_wait_text "Space to toggle dragging"
tmux_hang_up
tmux_wait_file "$work/rc" 10
[[ "$(cat "$work/rc")" == 97 ]] || fail "hang-up: exit code $(cat "$work/rc")"
grep -q "terminal went away" "$work/out.txt" || fail "hang-up: $(cat "$work/out.txt")"
grep -q "NewPosition" "$work/out.txt" && fail "hang-up: a result was given"

echo "PASS"
