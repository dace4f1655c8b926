#!/usr/bin/env bash
# Fuzzes every parser that reads outside input with libFuzzer for a bounded time per target.
#   scripts/fuzz.sh BUILD_DIR SECONDS_PER_TARGET [TARGET...]
# Builds the fuzz targets with clang (address and undefined-behaviour sanitizers, coverage for
# libFuzzer) in BUILD_DIR, runs each on a working copy of its corpus (fuzz/corpus/NAME stays as it
# is), several targets side by side, and prints one line per target: executions, new cases,
# crashes. Crashes are kept under BUILD_DIR/fuzz-crashes/NAME/; copy each into fuzz/corpus/NAME/
# once fixed, so that `make test` replays it. Exits non-zero when a target crashed.
set -euo pipefail
build=${1:?build directory}
seconds=${2:?seconds per target}
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
all=(script prefab svg png chapter save_history localization progress_texts catalogue story_info
  item_collection)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

# -fno-sanitize=function: clang 14 cannot assemble its checks beside the coverage of libFuzzer in
# some of the game's files ("Cannot represent a difference across sections").
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize=function -fno-sanitize-recover=undefined -fno-omit-frame-pointer -gline-tables-only"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_FLAGS="$flags -Wno-error" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DTB_FUZZ=ON -DTB_BUILD_TESTS=OFF >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "${JOBS:-6}" --target $(printf 'fuzz_%s ' "${targets[@]}")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
# One target per core at most, FUZZ_JOBS (half the cores) side by side; each writes its own log.
fuzz_jobs=${FUZZ_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
fuzz_one() {
  local t=$1 work="$build/fuzz-work/$1" crashes="$build/fuzz-crashes/$1"
  mkdir -p "$work" "$crashes"
  cp -n "$root/fuzz/corpus/$t/"* "$work/" 2>/dev/null || true
  local code=0
  rm -f "$build/fuzz-$t.code"
  "$build/fuzz/fuzz_$t" "$work" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -artifact_prefix="$crashes/" -print_final_stats=1 >"$build/fuzz-$t.log" 2>&1 ||
    code=$?
  echo "$code" >"$build/fuzz-$t.code"
}
running=0
for t in "${targets[@]}"; do
  fuzz_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$fuzz_jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
for t in "${targets[@]}"; do
  log="$build/fuzz-$t.log"
  code=$(cat "$build/fuzz-$t.code" 2>/dev/null || echo 1)
  work="$build/fuzz-work/$t"
  crashes="$build/fuzz-crashes/$t"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || echo 0)
  found=$(find "$crashes" -type f | wc -l)
  echo "fuzz $t: ${runs:-0} executions in ${seconds} s, $(ls "$work" | wc -l) corpus cases, $found crashes"
  if [ "$code" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed=1
    grep -m3 -E 'ERROR|SUMMARY|Test unit written' "$log" || true
  fi
done
exit $failed
