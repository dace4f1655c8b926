#!/usr/bin/env bash
# Runs every registered test of a build tree. Services the tests need (PostgreSQL) are started by
# the tests' own fixtures, so this only sets the sanitizer options and calls ctest.
set -euo pipefail
build=${1:?build directory}
# intercept_tls_get_addr=0: the leak checker of g++ 12 misreads glibc's dynamic thread-local storage
# and can crash at exit in programs that load Mesa or SDL's modules.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
