#!/usr/bin/env bash
# The built program as a sysop runs it: usage screen, exit codes, the
# run-time error report, an unmapped drive and the environment's settings.
set -u
prog="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
fail=0
check() {  # description expected actual
  if [ "$2" != "$3" ]; then echo "FAIL: $1: expected [$2] got [$3]"; fail=1; fi
}

out="$("$prog")"; rc=$?
check "usage exit code" 1 "$rc"
check "usage line 2" "PELKUTLS/D v0.29    (c) the PELK maintainers, free software" "$(sed -n 2p <<<"$out")"

out="$("$prog" 3)"; rc=$?
check "missing configuration exit code" 2 "$rc"
check "missing configuration text" 'File "PELKCFG.*" not found!' "$(sed -n 2p <<<"$out")"

printf 'short' > PELKCFG.1
out="$("$prog" 1)"; rc=$?
check "short configuration exit code" 100 "$rc"
check "short configuration report" "Runtime error 100: read pelkcfg.1: read past end of file" "$out"

# A configuration whose NodeDir lies on a drive without a host folder.
head -c 1898 /dev/zero > pelkcfg.1
printf '\x03Q:\\' | dd of=pelkcfg.1 bs=1 seek=1113 conv=notrunc status=none
out="$(env -u PELK_DRIVE_Q "$prog" 3)"; rc=$?
check "unmapped drive exit code" 3 "$rc"
case "$out" in
  "Runtime error 003: "*"Q:\pelknode.:"*PELK_DRIVE_Q*) ;;
  *) echo "FAIL: unmapped drive report: $out"; fail=1 ;;
esac
mkdir -p drive_q
out="$(PELK_DRIVE_Q="$work/drive_q" "$prog" 3)"; rc=$?
check "mapped drive exit code" 68 "$rc"
check "node file on the mapped drive" "0" "$(stat -c %s drive_q/pelknode 2>/dev/null || echo missing)"

# The same drive mapped to a folder that does not exist: named on standard
# error when the drive is used.
out="$(PELK_DRIVE_Q="$work/no-such" "$prog" 3 2>"$work/err")"; rc=$?
check "missing drive folder exit code" 3 "$rc"
check "missing drive folder line" \
  "pelkutls: PELK_DRIVE_Q names $work/no-such, which is not an existing folder; set it to the folder your DOS emulator mounts as drive Q:" \
  "$(cat "$work/err")"

# A PELK_TODAY that is no real date stops the program before anything else.
err="$(PELK_TODAY=2023-02-29 "$prog" 3 2>&1 >/dev/null)"; rc=$?
check "bad PELK_TODAY exit code" 1 "$rc"
check "bad PELK_TODAY line" \
  "pelkutls: PELK_TODAY=2023-02-29 is not a date from 1980-01-01 to 2107-12-31 (YYYY-MM-DD)" "$err"

# A whole board: the sample converted and started once checks clean, also
# when it is read-only, and a damage shows with exit code 10. Every
# successful run ends with CHECK.
build="${2:-}"
if [ -x "$build/make_sample_tavi" ]; then
  mkdir board && "$build/make_sample_tavi" board > /dev/null && cd board
  "$prog" PT2P tavi.cfg > /dev/null; check "PT2P exit code" 0 "$?"
  "$prog" 1; check "node start-up exit code" 0 "$?"
  out="$("$prog" CHECK)"; rc=$?
  check "CHECK of the converted board" 0 "$rc"
  check "CHECK summary" "problems: 0, notes: 0, files checked: 28" "$out"
  out="$("$prog" check --json)"; rc=$?
  check "CHECK --json" '0 {"kind":"summary","problems":0,"notes":0,"files":28}' "$rc $out"
  chmod -R a-w . && out="$("$prog" CHECK 2>&1)"; rc=$?
  chmod -R u+w .
  check "CHECK of the read-only board" "0 problems: 0, notes: 0, files checked: 28" "$rc $out"
  : > MAIN/___usr.003
  out="$("$prog" CHECK)"; rc=$?
  check "CHECK of a damaged board" 10 "$rc"
  check "CHECK finding" 'MAIN\___usr.003: problem: a temporary name left by an interrupted PCORDER: a file that is not under its own name; PCORDER refuses to run while it is there' "$(head -n 1 <<<"$out")"
  cd ..
else
  echo "FAIL: no make_sample_tavi in the build folder [$build]"; fail=1
fi

[ "$fail" = 0 ] && echo "cli_e2e: all checks passed"
exit "$fail"
