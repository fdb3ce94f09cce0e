# End to end: PFORDER on a real terminal (tmux, 80x25) over a sample board
# of 5 file areas, run as from a shell: area 0 is dragged two places down,
# with escape sequences of keys the editor does not know sent in between,
# then every line the command wrote must be on the pane, in order, and
# pelkfil.dat, pelkfil.cfg, pelkfil.idx and the per-area files are checked.
# Then a dumb terminal, which the editor cannot drive, is refused.
# Usage: bash pforder_tmux_e2e.sh <pelkutls> <build-dir>
set -uo pipefail
source "$(dirname "$0")/tmux_lib.sh"
tmux_require

reorder_board "$1" "$2" 24 5

area_of() {  # RECORD: AreaNumber of that record of pelkfil.dat
  word_at "$work/MAIN/pelkfil.dat" $(($1 * 149 + 129))
}
board_sums() { (cd "$work" && find MAIN INFO pelkfil.cfg -type f | sort | xargs md5sum); }

tmux_start_on_pane "$work" 80 25 "$prog" PFORDER
tmux_wait_text "Space to toggle dragging"
[[ "$(tmux_row 1)" == " File area 0" ]] || fail "row 1: $(tmux_row 1)"
[[ "$(tmux_row 5)" == " File area 4" ]] || fail "row 5: $(tmux_row 5)"
[[ -z "$(tmux_row 6)" ]] || fail "row 6 not empty: $(tmux_row 6)"
tmux_keys Space Down
tmux_wait_row 2 " File area 0"
# Sequences no terminal description lists (a control sequence, a single
# shift, Alt-x): none of them may end the editor as an Escape would.
tmux_keys -H 1b 5b 39 39 3b 39 7e
tmux_keys -H 1b 4f 5a
tmux_keys -H 1b 78
sleep 0.5
[[ -e "$work/rc" ]] && fail "an unknown escape sequence ended the editor"
tmux_keys Down
tmux_wait_row 3 " File area 0"
tmux_keys Escape
tmux_wait_file "$work/rc" 10
[[ "$(cat "$work/rc")" == 0 ]] || fail "exit code $(cat "$work/rc")"
tmux_check_restored "$work"

# The record counter (one value, 0, for 15 records) is overwritten by the
# next line.
printf '%s\n' "Updating PELKFIL.DAT..." "Updating PELKFIL.CFG..." "Updating PELKFIL.IDX..." \
  "Updating PELKFRES and FILEINFO..." "Done." >"$work/expected"
expect_lines "$work/expected"

[[ "$(cat "$work/pelkfil.cfg")" == $'File area 1\r\nFile area 2\r\nFile area 0\r\nFile area 3\r\nFile area 4\r' ]] ||
  fail "pelkfil.cfg: $(cat -A "$work/pelkfil.cfg")"
# Records 3a, 3a+1, 3a+2 of area a have kinds 0, 2 and 4.
[[ "$(area_of 0)" == 2 ]] || fail "record 0 area $(area_of 0)"
[[ "$(area_of 1)" == 0 ]] || fail "kind-2 record renumbered: $(area_of 1)"
[[ "$(area_of 2)" == 2 ]] || fail "record 2 area $(area_of 2)"
[[ "$(area_of 3)" == 0 ]] || fail "record 3 area $(area_of 3)"
[[ "$(area_of 6)" == 1 ]] || fail "record 6 area $(area_of 6)"
[[ "$(area_of 9)" == 3 ]] || fail "record 9 area $(area_of 9)"
[[ "$(stat -c %s "$work/MAIN/pelkfil.idx")" == 24 ]] || fail "pelkfil.idx size"
expect_text "$work/MAIN/pelkfres.002" "fres 0"
expect_text "$work/MAIN/pelkfres.000" "fres 1"
expect_text "$work/INFO/fileinfo.002" "fileinfo 0"
expect_text "$work/INFO/fileinfo.001" "fileinfo 2"
ls "$work/MAIN" "$work/INFO" "$work" | grep -qE '^____|\.tmp$' && fail "temporary names left behind"

# A dumb terminal: no cursor addressing, no cursor keys. Refused with exit
# code 97 before the editor, nothing of the reorder changed.
before="$(board_sums)"
tmux_start_on_pane "$work" 80 25 env TERM=dumb "$prog" PFORDER
tmux_wait_file "$work/rc" 10
[[ "$(cat "$work/rc")" == 97 ]] || fail "TERM=dumb: exit code $(cat "$work/rc")"
printf '%s\n' 'The terminal type "dumb" cannot move the cursor or send cursor keys; the list editor needs a full-screen terminal.' \
  >"$work/expected"
expect_lines "$work/expected"
[[ "$before" == "$(board_sums)" ]] || fail "TERM=dumb: files changed"

echo "PASS"
