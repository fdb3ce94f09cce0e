# End to end: PCORDER and PFORDER without a controlling terminal (setsid,
# standard input from /dev/null), as from cron or a script. Each board
# below is refused with the command's own message and exit code, the
# terminal not asked for; only a board that passes every check gets exit
# code 97, and then nothing of the reorder has changed. A scripted order
# needs no terminal at all.
# Usage: bash reorder_noterm_e2e.sh <pelkutls> <build-dir>
set -uo pipefail
prog="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
board_tool="$(cd "$2" && pwd)/reorder_board"
command -v setsid >/dev/null || { echo "SKIP: no setsid"; exit 0; }
[[ -x "$board_tool" ]] || { echo "FAIL: no reorder_board in $2"; exit 1; }
top="$(mktemp -d)"
trap 'rm -rf "$top"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# The files a reorder changes (not those of the node start-up).
sums() {
  (cd "$1" && find MAIN INFO pelkbmsg.cfg pelkfil.cfg -type f \
    \( -path 'MAIN/msg*' -o -path 'MAIN/pelkfres*' -o -path 'MAIN/pelkfil.dat' -o \
       -path 'INFO/*' -o -name 'pelk*.cfg' \) 2>/dev/null | sort | xargs md5sum)
}

# check NAME CONFERENCES COMMAND CODE LINE [SETUP]: a fresh board of
# CONFERENCES conferences and 4 areas, SETUP run in it, then COMMAND
# without a terminal must end with CODE and a line that starts with LINE.
check() {
  local name="$1" conferences="$2" command="$3" code="$4" line="$5" setup="${6:-true}"
  local board="$top/$name"
  "$board_tool" "$board" "$conferences" 4 >/dev/null || { fail "$name: no board"; return; }
  (cd "$board" && eval "$setup")
  local before rc
  before="$(sums "$board")"
  (cd "$board" && setsid -w "$prog" $command </dev/null >out.txt 2>&1)
  rc=$?
  [[ $rc == "$code" ]] || fail "$name: exit code $rc, not $code: $(cat "$board/out.txt")"
  tr -d '\r' <"$board/out.txt" | L="$line" awk 'index($0, ENVIRON["L"]) == 1 { f = 1 } END { exit !f }' ||
    fail "$name: no line \"$line\" in: $(cat "$board/out.txt")"
  [[ "$before" == "$(sums "$board")" ]] || fail "$name: files of the reorder changed"
}

check no-config 24 PCORDER 2 'File "PELKCFG.*" not found!' 'rm pelkcfg.1'
check no-area-list 24 PFORDER 68 "Can't find PELKFIL.CFG!" 'rm pelkfil.cfg'
check too-few-conferences 23 PCORDER 99 "You must have at least 24 conferences!"
check too-many-areas 24 PFORDER 98 "You can't have more than 401 file areas (PELKFIL.CFG has 402 lines)!" \
  'for i in $(seq 402); do printf "Area\r\n"; done > pelkfil.cfg'
check no-areas 24 PFORDER 78 "No file areas..." ': > pelkfil.cfg'
check leftover-name 24 PCORDER 5 \
  'Runtime error 005: rename MAIN\msgtext.005: access denied (to MAIN\___text.005: the name is taken)' \
  'printf old > MAIN/___text.005'
check read-only-list 24 PFORDER 5 'Runtime error 005: rename pelkfil.cfg: access denied' \
  'chmod 444 pelkfil.cfg'
check passes-pcorder 24 PCORDER 97 "The list editor needs a terminal, and this program has none"
check passes-pforder 24 PFORDER 97 "The list editor needs a terminal, and this program has none"

# An order from standard input needs no terminal.
board="$top/scripted"
"$board_tool" "$board" 24 4 >/dev/null
(cd "$board" && printf '1\n0\n2\n3\n' | setsid -w "$prog" PFORDER --order - >out.txt 2>&1)
rc=$?
[[ $rc == 0 ]] || fail "scripted order: exit code $rc: $(cat "$board/out.txt")"
[[ "$(head -c 11 "$board/pelkfil.cfg")" == "File area 1" ]] || fail "scripted order: not applied"

[[ $failures == 0 ]] && echo "PASS"
exit $((failures > 0))
