#!/usr/bin/env bash
# The manual page passes groff's man lint with every warning on: the check
# must print nothing. Exit 77 (skipped) where groff is not installed.
# Usage: bash man_page_check.sh <page>
set -u
command -v groff >/dev/null || { echo "no groff: skipped"; exit 77; }
out="$(groff -man -ww -z "$1" 2>&1)"
if [ -n "$out" ]; then
  echo "$out"
  echo "FAIL: groff warns about $1"
  exit 1
fi
echo "man_page_check: no warnings"
