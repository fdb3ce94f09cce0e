# End to end: PFORDER on a real terminal (tmux, 80x25) over a sample board
# of 5 file areas: area 0 is dragged two places down, then pelkfil.dat,
# pelkfil.cfg, pelkfil.idx and the per-area files are checked.
# Usage: bash pforder_tmux_e2e.sh <pelkutls> <build-dir>
set -uo pipefail
source "$(dirname "$0")/tmux_lib.sh"
tmux_require

reorder_board "$1" "$2" 24 5

area_of() {  # RECORD: AreaNumber of that record of pelkfil.dat
  word_at "$work/MAIN/pelkfil.dat" $(($1 * 149 + 129))
}

tmux_start_program "$work" 80 25 "$prog" PFORDER
tmux_wait_text "Space to toggle dragging"
[[ "$(tmux_row 1)" == " File area 0" ]] || fail "row 1: $(tmux_row 1)"
[[ "$(tmux_row 5)" == " File area 4" ]] || fail "row 5: $(tmux_row 5)"
[[ -z "$(tmux_row 6)" ]] || fail "row 6 not empty: $(tmux_row 6)"
tmux_keys Space Down Down
tmux_wait_row 3 " File area 0"
tmux_keys Escape
tmux_wait_file "$work/rc" 10
[[ "$(cat "$work/rc")" == 0 ]] || { cat "$work/out.txt" >&2; fail "exit code $(cat "$work/rc")"; }
tmux_check_restored "$work"

out="$work/out.txt"
expect_line "$out" "Updating PELKFIL.DAT..."
# The counter (one value, 0, for 15 records) and the line that overwrites it.
expect_line "$out" "0Updating PELKFIL.CFG..."
expect_line "$out" "Updating PELKFIL.IDX..."
expect_line "$out" "Updating PELKFRES and FILEINFO..."
expect_line "$out" "Done."
LC_ALL=C grep -q $'\e' "$out" && fail "escape sequences in standard output"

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

echo "PASS"
