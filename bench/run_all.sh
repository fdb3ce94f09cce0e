#!/bin/bash
# Builds the program and the benchmarks with Release flags in build-bench/
# and runs them: the heavy operations on the largest boards beside their
# floors (the table), then the hot inner pieces (Google Benchmark).
# Usage: bash bench/run_all.sh [repetitions]   (from the source folder)
# With BASELINE=<git revision>, that revision is built too (in
# build-baseline/, from a worktree of its own) and each heavy operation
# alternates with the same operation of the baseline, which a second table
# shows beside this build: for example BASELINE=a4fe7ed, the commit before
# the journaled updates.
set -euo pipefail
cd "$(dirname "$0")/.."
reps="${1:-5}"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELK_BENCH=ON > /dev/null
cmake --build build-bench -j2 --target pelkutls heavy_ops_bench hot_paths_bench \
  paced_flush_bench > /dev/null
if [ -n "${BASELINE:-}" ]; then
  base_src="$(mktemp -d)"
  git worktree add --detach -q "$base_src" "$BASELINE"
  trap 'git worktree remove --force "$base_src"' EXIT
  cmake -S "$base_src" -B build-baseline -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELK_BENCH=ON \
    > /dev/null
  cmake --build build-baseline -j2 --target pelkutls heavy_ops_bench > /dev/null
  export PELK_BENCH_BASELINE="$PWD/build-baseline"
fi
echo "== Heavy operations on the largest boards"
build-bench/bench/heavy_ops_bench build-bench/pelkutls "$reps"
echo
echo "== What the disk takes to make 45 MB durable"
build-bench/bench/paced_flush_bench
echo
echo "== Hot inner pieces"
build-bench/bench/hot_paths_bench --benchmark_min_time=0.1
