#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: the program under bin/ (and it
# runs), the manual page under share/man/man1/, of the same version.
# Usage: bash install_check.sh <cmake> <build-dir>
set -u
cmake="$1"
build="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
fail=0
if ! "$cmake" --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1; then
  cat "$prefix.log"; rm -f "$prefix.log"
  echo "FAIL: cmake --install"; exit 1
fi
rm -f "$prefix.log"
program="$prefix/bin/pelkutls"
page="$prefix/share/man/man1/pelkutls.1"
[ -x "$program" ] || { echo "FAIL: no $program"; fail=1; }
[ -f "$page" ] || { echo "FAIL: no $page"; fail=1; }
if [ "$fail" = 0 ]; then
  version="$("$program" --version)"
  case "$version" in
    "pelkutls "[0-9]*) ;;
    *) echo "FAIL: --version printed [$version]"; fail=1 ;;
  esac
  number="${version#pelkutls }"
  number="${number%% *}"
  grep -q "^\.TH PELKUTLS 1 .*\"pelkutls $number\"" "$page" ||
    { echo "FAIL: the manual page is not of version $number"; fail=1; }
fi
[ "$fail" = 0 ] && echo "install_check: all checks passed"
exit "$fail"
