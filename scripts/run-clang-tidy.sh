#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over every source of a build tree's compile
# database; any finding fails the run.
set -euo pipefail
build=${1:?build directory}
cd "$(dirname "$0")/.."
runner=$(command -v run-clang-tidy-14 || command -v run-clang-tidy)
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
root=$(pwd)
# The layering check's source includes a header out of reach on purpose, so it is left out; the
# build's g++-only warning options are unknown to clang.
"$runner" -quiet -clang-tidy-binary "$tidy" -p "$build" -j "$(nproc)" \
    -extra-arg=-Wno-unknown-warning-option \
    "^$root/(app|engine|game|services|cloud|server|tools|tests/(?!layering/)|bench)/" > "$build/clang-tidy.log" 2>&1 ||
    { sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E '(warning|error):' | sort -u >&2; echo "clang-tidy found the above (full log: $build/clang-tidy.log)" >&2; exit 1; }
echo "clang-tidy: clean"
