#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer, LeakSanitizer) in build-fuzz/ and runs each for a short bounded
# time from its seed corpus; any crash, leak or failed check fails the run.
# FUZZ_SECONDS sets the time per target (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-5}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DPELK_FUZZ=ON \
  -DPELK_SANITIZE=ON -DPELK_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzz_targets -j2

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for src in fuzz/*_fuzz.cc; do
  name="$(basename "$src" .cc)"
  mkdir -p "$scratch/$name"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  echo "== $name (${seconds}s)"
  # New inputs go to the scratch folder; the committed seeds stay as they are.
  set +e
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build-fuzz/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$scratch/" "$scratch/$name" "${seeds[@]}" >"$scratch/$name.log" 2>&1
  rc=$?
  set -e
  grep -E "^Done|stat::new_units_added|ERROR|check failed|SUMMARY" "$scratch/$name.log" || true
  if [ "$rc" -ne 0 ]; then
    mkdir -p build-fuzz/artifacts
    cp "$scratch/$name.log" "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* \
      "$scratch"/oom-* build-fuzz/artifacts/ 2>/dev/null || true
    echo "fuzz target $name failed (exit $rc); log and inputs in build-fuzz/artifacts/" >&2
    exit 1
  fi
done
