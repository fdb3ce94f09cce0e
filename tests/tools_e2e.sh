#!/usr/bin/env bash
# The helper programs' command lines: --help prints the usage and ends with
# 0; a missing, unknown or malformed argument is one line on standard error
# and exit code 1, with nothing written (no folder named after an option).
# Usage: bash tools_e2e.sh <pelkutls> <build-dir>
set -u
build="$(cd "$2" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
fail=0

# expect CODE STDOUT-PATTERN STDERR-LINES -- command...
expect() {
  local code="$1" out_pattern="$2" err_lines="$3"
  shift 4
  "$@" >out.txt 2>err.txt
  local rc=$?
  local what="$(basename "$1") ${*:2}"
  if [ "$rc" != "$code" ]; then echo "FAIL: $what: exit $rc, expected $code"; fail=1; fi
  if ! grep -q -- "$out_pattern" out.txt && [ -n "$out_pattern" ]; then
    echo "FAIL: $what: standard output lacks [$out_pattern]: $(cat out.txt)"; fail=1
  fi
  if [ -z "$out_pattern" ] && [ -s out.txt ]; then
    echo "FAIL: $what: unexpected standard output: $(cat out.txt)"; fail=1
  fi
  local n
  n=$(wc -l <err.txt)
  if [ "$n" != "$err_lines" ]; then
    echo "FAIL: $what: $n lines on standard error, expected $err_lines: $(cat err.txt)"; fail=1
  fi
}

for tool in make_sample_tavi reorder_board dragdemo; do
  expect 0 "^Usage: $tool" 0 -- "$build/$tool" --help
  expect 0 "^Usage: $tool" 0 -- "$build/$tool" -h
  expect 1 "" 1 -- "$build/$tool" --bogus
done
expect 1 "" 1 -- "$build/make_sample_tavi"
expect 1 "" 1 -- "$build/make_sample_tavi" one two
expect 1 "" 1 -- "$build/reorder_board"
expect 1 "" 1 -- "$build/reorder_board" board abc
expect 1 "" 1 -- "$build/reorder_board" board 99999999999
expect 1 "" 1 -- "$build/reorder_board" board 0
expect 1 "" 1 -- "$build/reorder_board" board 30 1000
expect 1 "" 1 -- "$build/reorder_board" board 30 5 extra
expect 1 "" 1 -- "$build/dragdemo" 0
expect 1 "" 1 -- "$build/dragdemo" 402
expect 1 "" 1 -- "$build/dragdemo" 99999999999
expect 1 "" 1 -- "$build/dragdemo" --conference 1001
expect 1 "" 1 -- "$build/dragdemo" 5 6
leftover="$(ls -A | grep -v -e '^out.txt$' -e '^err.txt$')"
if [ -n "$leftover" ]; then echo "FAIL: refused runs left files: $leftover"; fail=1; fi

# And the good paths still write what they should.
expect 0 "" 0 -- "$build/make_sample_tavi" sample
[ -f sample/tavi.cfg ] && [ -f sample/MAIN/users.dat ] || { echo "FAIL: no sample"; fail=1; }
expect 0 "^Board written to board" 0 -- "$build/reorder_board" board 24 3
[ "$(stat -c %s board/pelkcfg.1)" = 1898 ] || { echo "FAIL: no board"; fail=1; }

[ "$fail" = 0 ] && echo "tools_e2e: all checks passed"
exit "$fail"
