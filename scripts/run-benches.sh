#!/usr/bin/env bash
# Runs every Google Benchmark program of a Release build tree, one after the other.
set -euo pipefail
build=${1:?build directory}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
found=0
for b in $(find "$build/bench" -type f -executable -name 'bench_*' | sort); do
  found=1
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
# Load scripts (the cloud server under wrk) live beside the programs.
for s in $(find bench -name 'load-*.sh' | sort); do
  found=1
  echo "== $s"
  bash "$s" "$build"
done
[ "$found" = 1 ] || { echo "no benchmarks found" >&2; exit 1; }
