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
# The side-by-side run against inkjs needs node; inkjs comes from npm into bench/peer/node_modules.
if [ -x "$build/bench/peer/peer_flow" ]; then
  found=1
  echo "== bench/peer (flowchart runtime vs inkjs)"
  if command -v node > /dev/null && command -v npm > /dev/null; then
    [ -d bench/peer/node_modules/inkjs ] ||
      npm ci --prefix bench/peer --no-audit --no-fund --loglevel=error
    uptime
    node bench/peer/peer.js "$build"
  else
    echo "node or npm not found: the peer run against inkjs is skipped"
  fi
fi
[ "$found" = 1 ] || { echo "no benchmarks found" >&2; exit 1; }
