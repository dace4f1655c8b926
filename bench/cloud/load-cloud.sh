#!/usr/bin/env bash
# Load test of talebound-cloud with wrk, on SQLite and on PostgreSQL: authenticated GETs and PUTs of
# small leaves at 64 connections, then sign-ins; prints requests/s, p50/p99 latency and errors, and
# checks that every acknowledged PUT can be read back. Only 127.0.0.1 is used.
#   bench/cloud/load-cloud.sh [BUILD_DIR]    (default build/release)
# TB_LOAD_SECONDS (default 30) sets the length of the GET and PUT runs; TB_SERVER_CPUS (default 0,1)
# the cores the server may use, TB_CLIENT_CPUS (default the others) those of wrk and PostgreSQL, so
# that neither takes the server's cores; TB_SERVER_ARGS extra server arguments.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=bench/cloud/bench-helpers.sh
source "$here/bench-helpers.sh"
build=${1:-$root/build/release}
bin=$build/app/talebound-cloud/talebound-cloud
seconds=${TB_LOAD_SECONDS:-30}
cpus=${TB_SERVER_CPUS:-0,1}
client_cpus=${TB_CLIENT_CPUS:-2-$(($(nproc) - 1))}
[ -x "$bin" ] || { echo "no $bin: build the release tree first" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is missing (apt-get install wrk)" >&2; exit 1; }
work=$(mktemp -d /tmp/load-cloud.XXXXXX)
chmod 755 "$work"
server_pid=""
pg_dir=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  [ -n "$pg_dir" ] && bash "$root/scripts/pg-test-server.sh" stop "$pg_dir" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_server() {  # $1: name, rest: extra arguments
  local name=$1; shift
  # The PUT run writes a key per request into one user's tree, far past the tree quota, and the
  # read-back reads that whole tree, far past the default largest answer: both are lifted, since
  # what is measured is the server's speed, not its limits (the abuse tests check those).
  # shellcheck disable=SC2086
  launch_server "$work/$name" --quota-leaves 1000000000 --quota-bytes 1000000000000 \
    --max-read 1073741824 ${TB_SERVER_ARGS:-} "$@"
}

stop_server() {
  kill -TERM "$server_pid"
  wait "$server_pid" || true
  server_pid=""
}

run_store() {  # $1: label, rest: server arguments
  local label=$1; shift
  start_server "$label" "$@"
  local session
  session=$(curl -sf -XPOST "$url/v1/accounts/signup" -d '{"email":"bench@bench.test","password":"bench-password"}')
  local token uid
  token=$(echo "$session" | json_field idToken)
  uid=$(echo "$session" | json_field uid)
  curl -sf -XPUT "$url/v1/db/users/$uid/data/diamonds" -H "Authorization: Bearer $token" -d 100 >/dev/null
  for n in $(seq 0 7); do
    curl -sf -XPOST "$url/v1/accounts/signup" -d "{\"email\":\"load$n@bench.test\",\"password\":\"bench-password\"}" >/dev/null
  done

  echo "-- $label"
  TB_TOKEN=$token TB_PATH=/v1/db/users/$uid/data/diamonds \
    timeout $((seconds + 30)) taskset -c "$client_cpus" wrk -t 4 -c 64 -d "${seconds}s" --latency -s "$here/get.lua" "$url" >"$work/get.txt"
  printf "GET leaf      "; summarise "$work/get.txt"

  TB_TOKEN=$token TB_PATH=/v1/db/users/$uid/bench TB_ACKS=$work/acks.txt \
    timeout $((seconds + 30)) taskset -c "$client_cpus" wrk -t 64 -c 64 -d "${seconds}s" --latency -s "$here/put.lua" "$url" >"$work/put.txt"
  printf "PUT leaf      "; summarise "$work/put.txt"

  TB_USERS=8 timeout 60 taskset -c "$client_cpus" wrk -t 4 -c 16 -d 10s --timeout 10s --latency -s "$here/signin.lua" "$url" \
    >"$work/signin.txt"
  printf "sign-in       "; summarise "$work/signin.txt"

  # Read-back: every acknowledged PUT must be there with its value.
  status=$(curl -s -o "$work/tree.json" -w "%{http_code}" "$url/v1/db/users/$uid/bench" \
    -H "Authorization: Bearer $token") || status="no answer"
  if [ "$status" != 200 ]; then
    echo "read-back     FAIL: reading the tree back answered $status: $(head -c 300 "$work/tree.json")"
    exit 1
  fi
  python3 - "$work/acks.txt" "$work/tree.json" <<'PY'
import json, sys
acks = [line.rstrip("\n").split("\t") for line in open(sys.argv[1]) if line.strip()]
tree = json.load(open(sys.argv[2])) or {}
acked = missing = refused = 0
for tid, responses, failed, first in acks:
    failed = {int(n) for n in failed.split()}
    refused += len(failed)
    if failed:
        print(f"thread {tid}: {len(failed)} PUTs refused, the first with: {first}")
    for n in range(1, int(responses) + 1):
        if n in failed:
            continue
        acked += 1
        if tree.get(f"t{tid}_{n}") != n:
            missing += 1
            if missing <= 5:
                print(f"missing: t{tid}_{n}")
print(f"read-back     {acked} acknowledged PUTs, {missing} missing, {refused} refused, {len(tree)} keys stored")
sys.exit(1 if missing or refused else 0)
PY
  stop_server
}

echo "talebound-cloud load test: ${seconds}s runs, server on cores $cpus, wrk and PostgreSQL on $client_cpus, $(nproc) cores in all"
run_store sqlite
pg_dir=$work/pg
pg_url=$(taskset -c "$client_cpus" bash "$root/scripts/pg-test-server.sh" start "$pg_dir")
run_store postgresql --store "$pg_url" --read-connections 16
