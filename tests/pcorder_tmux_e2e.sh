# End to end: PCORDER on a real terminal (tmux, 80x25) over a sample board
# of 30 conferences, run as from a shell: conference 0 is dragged one place
# down, every line the command wrote must still be on the pane afterwards,
# in order, and every file that carries a conference number is checked.
# Then a refusal before the editor (which never shows) and one after it
# (the board changed while the sysop edited), each changing nothing.
# Usage: bash pcorder_tmux_e2e.sh <pelkutls> <build-dir>
set -uo pipefail
source "$(dirname "$0")/tmux_lib.sh"
tmux_require

reorder_board "$1" "$2" 30 3

board_sums() { (cd "$work" && find MAIN INFO pelkbmsg.cfg -type f | sort | xargs md5sum); }

tmux_start_on_pane "$work" 80 25 "$prog" PCORDER
tmux_wait_text "Space to toggle dragging"
[[ "$(tmux_row 1)" == "     Conference 0" ]] || fail "row 1: $(tmux_row 1)"
[[ "$(tmux_row 24)" == "     Conference 23" ]] || fail "row 24: $(tmux_row 24)"
tmux_keys Space Down
tmux_wait_row 2 "     Conference 0"
tmux_keys Escape
tmux_wait_file "$work/rc" 10
[[ "$(cat "$work/rc")" == 0 ]] || fail "exit code $(cat "$work/rc")"
tmux_check_restored "$work"

# The counter (its last value shows), the renames, a dot per conference,
# the list and pelkfil.dat steps and the reminder.
{
  echo 29
  echo "Renaming: 0 -> 1"
  echo "Renaming: 1 -> 0"
  for n in $(seq 2 29); do echo "Renaming: $n -> $n"; done
  printf '.%.0s' $(seq 30); echo
  echo "Renaming areas in PELKBMSG.CFG..."
  echo
  echo "Updating PELKFIL.DAT..."
  echo
  echo "Remember to run PELK PCFG's Conference Setup for each node to update"
  echo "Resume/FileInfo/Post pointers!"
} >"$work/expected"
expect_lines "$work/expected"

expect_text "$work/MAIN/msgtext.001" "text 0"
expect_text "$work/MAIN/msgtext.000" "text 1"
expect_text "$work/MAIN/msgheade.001" "heade 0"
expect_text "$work/INFO/areainfo.001" "info 0"
[[ -e "$work/INFO/areainfo.000" ]] && fail "conference 1 had no areainfo, yet areainfo.000 exists"
ls "$work/MAIN" "$work/INFO" | grep -q '^___' && fail "temporary names left behind"
expect_line "$work/pelkbmsg.cfg" "C0 001 Conference 0"
expect_line "$work/pelkbmsg.cfg" "C1 000 Conference 1"
expect_line "$work/pelkbmsg.cfg" "C2 002 Conference 2"
expect_line "$work/pelkbmsg.cfg" "further 0"
[[ -e "$work/pelkbmsg.tmp" ]] && fail "pelkbmsg.tmp left behind"
# Records 2 and 5 are the kind-4 records of conferences 0 and 1.
[[ "$(word_at "$work/MAIN/pelkfil.dat" $((2 * 149 + 134)))" == 1 ]] || fail "record 2 conference"
[[ "$(word_at "$work/MAIN/pelkfil.dat" $((5 * 149 + 134)))" == 0 ]] || fail "record 5 conference"
[[ "$(word_at "$work/MAIN/pelkfil.dat" $((3 * 149 + 134)))" == 1 ]] || fail "kind 0 record changed"

# Before the editor: a temporary name left behind is refused at once; the
# command ends without a key pressed.
printf 'old' >"$work/MAIN/___text.005"
before="$(board_sums)"
tmux_start_on_pane "$work" 80 25 "$prog" PCORDER
tmux_wait_file "$work/rc" 10
[[ "$(cat "$work/rc")" == 5 ]] || fail "leftover name: exit code $(cat "$work/rc")"
printf '%s\n' 29 \
  'Runtime error 005: rename MAIN\msgtext.005: access denied (to MAIN\___text.005: the name is taken)' \
  >"$work/expected"
expect_lines "$work/expected"
[[ "$before" == "$(board_sums)" ]] || fail "leftover name: files changed"
tmux_check_restored "$work"
rm "$work/MAIN/___text.005"

# After the editor: a temporary name that appears while the sysop edits.
tmux_start_on_pane "$work" 80 25 "$prog" PCORDER
tmux_wait_text "Space to toggle dragging"
tmux_keys Space Down Down
tmux_wait_row 3 "     Conference 1"
printf 'old' >"$work/MAIN/___heade.010"
before="$(board_sums)"
tmux_keys Escape
tmux_wait_file "$work/rc" 10
[[ "$(cat "$work/rc")" == 5 ]] || fail "name taken during the edit: exit code $(cat "$work/rc")"
printf '%s\n' 29 \
  'Runtime error 005: rename MAIN\msgheade.010: access denied (to MAIN\___heade.010: the name is taken)' \
  >"$work/expected"
expect_lines "$work/expected"
[[ "$before" == "$(board_sums)" ]] || fail "name taken during the edit: files changed"
tmux_check_restored "$work"

echo "PASS"
