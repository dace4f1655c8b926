#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over every source of a build tree's compile
# database; any finding fails the run.
set -euo pipefail
build=${1:?build directory}
cd "$(dirname "$0")/.."
runner=$(command -v run-clang-tidy-14 || command -v run-clang-tidy)
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
root=$(pwd)
"$runner" -quiet -clang-tidy-binary "$tidy" -p "$build" -j "$(nproc)" \
    "^$root/(app|engine|game|services|cloud|server|tools|tests|bench)/" > "$build/clang-tidy.log" 2>&1 ||
    { grep -E '(warning|error):' "$build/clang-tidy.log" | sort -u >&2; echo "clang-tidy found the above (full log: $build/clang-tidy.log)" >&2; exit 1; }
echo "clang-tidy: clean"
