#!/bin/bash
# Builds the program and the benchmarks with Release flags in build-bench/
# and runs them: the heavy operations on the largest boards beside their
# floors (the table), then the hot inner pieces (Google Benchmark).
# Usage: bash bench/run_all.sh [repetitions]   (from the source folder)
set -euo pipefail
cd "$(dirname "$0")/.."
reps="${1:-5}"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELK_BENCH=ON > /dev/null
cmake --build build-bench -j2 --target pelkutls heavy_ops_bench hot_paths_bench > /dev/null
echo "== Heavy operations on the largest boards"
build-bench/bench/heavy_ops_bench build-bench/pelkutls "$reps"
echo
echo "== Hot inner pieces"
build-bench/bench/hot_paths_bench --benchmark_min_time=0.1
