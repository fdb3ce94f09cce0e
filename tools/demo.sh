#!/usr/bin/env bash
# Builds the program, writes a sample TAVI installation into sample-run/
# (made afresh each time), converts it with PT2P and lists what it produced.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja
cmake --build build --target pelkutls make_sample_tavi
rm -rf sample-run
./build/make_sample_tavi sample-run
cd sample-run
echo "== pelkutls PT2P tavi.cfg"
../build/pelkutls PT2P tavi.cfg
echo "== produced files"
ls -l pelkcfg.1 pelkfil.cfg MAIN
echo "== head of pelkcfg.1"
od -A d -t x1z -N 96 pelkcfg.1
echo "== pelkfil.cfg"
cat pelkfil.cfg
