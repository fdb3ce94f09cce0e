# End to end: PCORDER on a real terminal (tmux, 80x25) over a sample board
# of 30 conferences: conference 0 is dragged one place down, then every file
# that carries a conference number is checked.
# Usage: bash pcorder_tmux_e2e.sh <pelkutls> <build-dir>
set -uo pipefail
source "$(dirname "$0")/tmux_lib.sh"
tmux_require

reorder_board "$1" "$2" 30 3


tmux_start_program "$work" 80 25 "$prog" PCORDER
tmux_wait_text "Space to toggle dragging"
[[ "$(tmux_row 1)" == "     Conference 0" ]] || fail "row 1: $(tmux_row 1)"
[[ "$(tmux_row 24)" == "     Conference 23" ]] || fail "row 24: $(tmux_row 24)"
tmux_keys Space Down
tmux_wait_row 2 "     Conference 0"
tmux_keys Escape
tmux_wait_file "$work/rc" 10
[[ "$(cat "$work/rc")" == 0 ]] || { cat "$work/out.txt" >&2; fail "exit code $(cat "$work/rc")"; }
tmux_check_restored "$work"

out="$work/out.txt"
expect_line "$out" "Renaming: 0 -> 1"
expect_line "$out" "Renaming: 1 -> 0"
expect_line "$out" "Renaming: 29 -> 29"
expect_line "$out" "Renaming areas in PELKBMSG.CFG..."
expect_line "$out" "Updating PELKFIL.DAT..."
expect_line "$out" "Remember to run PELK PCFG's Conference Setup for each node to update"
expect_line "$out" "Resume/FileInfo/Post pointers!"
LC_ALL=C grep -q $'\e' "$out" && fail "escape sequences in standard output"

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

# A second run finds a temporary name left behind and changes nothing.
printf 'old' >"$work/MAIN/___text.005"
before="$(cd "$work" && find MAIN INFO pelkbmsg.cfg -type f | sort | xargs md5sum)"
tmux_start_program "$work" 80 25 "$prog" PCORDER
tmux_wait_text "Space to toggle dragging"
tmux_keys Escape
tmux_wait_file "$work/rc" 10
[[ "$(cat "$work/rc")" == 5 ]] || fail "leftover name: exit code $(cat "$work/rc")"
grep -q "^Runtime error 005: rename MAIN.msgtext.005" "$work/out.txt" ||
  fail "leftover name: $(cat "$work/out.txt")"
grep -q "Renaming:" "$work/out.txt" && fail "leftover name: renames were started"
after="$(cd "$work" && find MAIN INFO pelkbmsg.cfg -type f | sort | xargs md5sum)"
[[ "$before" == "$after" ]] || fail "leftover name: files changed"
tmux_check_restored "$work"

echo "PASS"
