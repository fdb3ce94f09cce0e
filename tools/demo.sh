#!/usr/bin/env bash
# Builds the program and shows its usage screen (the sample conversion comes
# with the PT2P command).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja
cmake --build build --target pelkutls
./build/pelkutls || true
