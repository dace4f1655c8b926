#!/usr/bin/env bash
# The long runs, outside CI, in under an hour: the server's load, kill, restart and abuse cases,
# SIGKILLs of a game writing to the cloud in four settings (embedded, server up, down and frozen),
# the real game playing a chapter headless and SIGKILLed at random moments (without an account
# and signed in with the embedded cloud), and every fuzz target for a bounded time. Prints one
# report and exits non-zero when any part failed.
# Usage: run-soak.sh [KILL_ROUNDS_PER_SETTING] [FUZZ_SECONDS_PER_TARGET] [PLAY_RUNS]
# SOAK_PLAY_JOBS (half the cores) games play side by side; SOAK_SEED picks the kill moments.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${1:-125}
fuzz_seconds=${2:-60}
play_runs=${3:-1000}
play_jobs=${SOAK_PLAY_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
seed=${SOAK_SEED:-$(date +%s)}
started=$(date +%s)
jobs=$(nproc)
mkdir -p "$root/build"
report=$root/build/soak-report.txt
status=0
: > "$report"

step() {
    local name=$1
    shift
    local log=$root/build/soak-$(echo "$name" | tr -c 'a-z0-9' '-' | cut -c1-24).log
    echo "== $name" | tee -a "$report"
    local begun
    begun=$(date +%s)
    "$@" > "$log" 2>&1
    local code=$?
    echo "   took $(( $(date +%s) - begun )) s" | tee -a "$report"
    # Each part prints its own summary lines; the full output stays in the log.
    grep -E '^(--|==|PASS|FAIL)|result:|lost|missing|executions|crash|kills|^\[round' "$log" | tail -40 | tee -a "$report"
    if [ $code -ne 0 ]; then
        echo "   FAILED with exit code $code (full output: $log)" | tee -a "$report"
        status=1
    fi
}

cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTB_BUILD_TESTS=OFF > /dev/null
cmake --build "$root/build/release" -j "$jobs" --target talebound-cloud > /dev/null
step "server: load, kills, restart, abuse" bash "$root/scripts/soak/server-soak.sh" "$root/build/release"

cmake -S "$root" -B "$root/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTB_SANITIZE=ON > /dev/null
cmake --build "$root/build/asan" -j "$jobs" --target services_kill_tests talebound-cloud \
    crash_play_tests talebound > /dev/null
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
# The four settings side by side, each with its own server and folders.
kill_settings() {
    local code=0 setting
    for setting in Embedded ServerUp ServerDown ServerFrozen; do
        TB_KILL_ROUNDS="$rounds" "$root/build/asan/tests/services/services_kill_tests" \
            --gtest_filter="*/$setting" > "$root/build/soak-kills-$setting.log" 2>&1 &
    done
    for setting in Embedded ServerUp ServerDown ServerFrozen; do
        wait -n || code=1
    done
    cat "$root"/build/soak-kills-*.log
    return $code
}
step "cloud writes under SIGKILL ($rounds kills per setting)" kill_settings

step "the game SIGKILLed at random moments of play ($play_runs runs, seed $seed)" \
    env TB_CRASH_RUNS="$play_runs" TB_CRASH_JOBS="$play_jobs" TB_CRASH_SEED="$seed" \
    SDL_AUDIODRIVER=dummy "$root/build/asan/tests/crash/crash_play_tests"

step "fuzzing ($fuzz_seconds s per target)" bash "$root/scripts/fuzz.sh" "$root/build/fuzz" "$fuzz_seconds"

took="$(( $(date +%s) - started )) s"
if [ $status -eq 0 ]; then
    echo "== soak: PASS in $took" | tee -a "$report"
else
    echo "== soak: FAIL in $took" | tee -a "$report"
fi
echo "report: $report"
exit $status
