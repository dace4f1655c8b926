#!/usr/bin/env bash
# The server's part of `make soak`: load with a read-back of every acknowledged write, SIGKILLs
# under load, a PostgreSQL restart under load, and the abuse cases (oversized and hostile
# requests, slow and idle clients, a large tree read many times). Prints one report; exits non-zero
# when an acknowledged write is missing or an abuse case is answered wrongly. Only 127.0.0.1 is used.
#   scripts/soak/server-soak.sh [BUILD_DIR]     (default build/release)
# TB_SOAK_KILLS (default 5) sets the SIGKILL rounds per store.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/release}
bin=$build/app/talebound-cloud/talebound-cloud
kills=${TB_SOAK_KILLS:-5}
[ -x "$bin" ] || { echo "no $bin: build the release tree first" >&2; exit 1; }
work=$(mktemp -d /tmp/server-soak.XXXXXX)
chmod 755 "$work"
report=$work/report.txt
failed=0
server_pid=""
pg_dir=""
cleanup() {
  [ -n "$server_pid" ] && kill -9 "$server_pid" 2>/dev/null
  [ -n "$pg_dir" ] && bash "$root/scripts/pg-test-server.sh" stop "$pg_dir" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
say() { echo "$*" | tee -a "$report"; }

start_server() {  # $1: data dir, rest: extra arguments
  local dir=$1; shift
  mkdir -p "$dir"
  # The last run's line must not be read for this one's: the new process truncates the file only
  # once it runs.
  rm -f "$dir/out"
  taskset -c 0,1 "$bin" --listen 127.0.0.1:0 --data-dir "$dir" "$@" >"$dir/out" 2>>"$dir/err" &
  server_pid=$!
  for _ in $(seq 200); do grep -q "listening on" "$dir/out" 2>/dev/null && break; sleep 0.05; done
  port=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\) .*/\1/p' "$dir/out")
  [ -n "$port" ] || { say "server did not start: $(cat "$dir/err")"; exit 1; }
  url=http://127.0.0.1:$port
}

readback() {  # $1: acks file, $2: tree json; prints the summary, fails when a write is missing
  python3 - "$1" "$2" <<'PY'
import json, sys
acks = [l.rstrip("\n").split("\t") for l in open(sys.argv[1]) if l.strip()]
tree = json.load(open(sys.argv[2])) or {}
acked = missing = 0
for tid, responses, failed, first in acks:
    failed = {int(n) for n in failed.split()}
    for n in range(1, int(responses) + 1):
        if n in failed: continue
        acked += 1
        if tree.get(f"t{tid}_{n}") != n: missing += 1
print(f"{acked} acknowledged, {missing} missing")
sys.exit(1 if missing else 0)
PY
}

kill_rounds() {  # $1: label, rest: server arguments
  local label=$1; shift
  local dir=$work/kill-$label
  # Every round writes into one user's tree: the tree quota would refuse the later rounds.
  # shellcheck disable=SC2086
  set -- "$@" $quota_lifted
  start_server "$dir" "$@"
  local session token uid
  session=$(curl -sf -XPOST "$url/v1/accounts/signup" -d '{"email":"soak@bench.test","password":"soak-password"}')
  token=$(echo "$session" | python3 -c 'import json,sys; print(json.load(sys.stdin)["idToken"])')
  uid=$(echo "$session" | python3 -c 'import json,sys; print(json.load(sys.stdin)["uid"])')
  for round in $(seq "$kills"); do
    # wrk keeps its port: the server comes back on a new one, so each round writes its own keys.
    TB_TOKEN=$token TB_PATH=/v1/db/users/$uid/r$round TB_ACKS=$dir/acks$round \
      timeout 30 wrk -t 16 -c 16 -d 4s -s "$root/bench/cloud/put.lua" "$url" >/dev/null 2>&1 &
    local wrk_pid=$!
    sleep 2
    kill -9 "$server_pid"; wait "$server_pid" 2>/dev/null; server_pid=""
    wait "$wrk_pid"
    start_server "$dir" "$@"
    curl -sf "$url/v1/db/users/$uid/r$round" -H "Authorization: Bearer $token" >"$dir/tree$round" || echo null >"$dir/tree$round"
    local summary
    summary=$(readback "$dir/acks$round" "$dir/tree$round") || failed=1
    # A round in which no write was acknowledged proves nothing about the ones that were.
    case "$summary" in 0\ acknowledged*) failed=1; summary="$summary: FAIL, nothing was written" ;; esac
    say "SIGKILL under load ($label) round $round: $summary"
  done
  kill -TERM "$server_pid"; wait "$server_pid" 2>/dev/null; server_pid=""
}

pg_restart_under_load() {
  local dir=$work/pg-restart
  # shellcheck disable=SC2086
  start_server "$dir" --store "$pg_url" $quota_lifted
  local session token uid
  session=$(curl -sf -XPOST "$url/v1/accounts/signup" -d '{"email":"restart@bench.test","password":"soak-password"}')
  token=$(echo "$session" | python3 -c 'import json,sys; print(json.load(sys.stdin)["idToken"])')
  uid=$(echo "$session" | python3 -c 'import json,sys; print(json.load(sys.stdin)["uid"])')
  TB_TOKEN=$token TB_PATH=/v1/db/users/$uid/p TB_ACKS=$dir/acks \
    timeout 60 wrk -t 16 -c 16 -d 12s -s "$root/bench/cloud/put.lua" "$url" >"$dir/wrk" 2>&1 &
  local wrk_pid=$!
  sleep 3
  bash "$root/scripts/pg-test-server.sh" stop "$pg_dir" >/dev/null
  sleep 5
  local bin_dir
  bin_dir=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
  local port=${pg_url##*:}; port=${port%%/*}
  local as=(); [ "$(id -u)" = 0 ] && as=(runuser -u tbtest --)
  "${as[@]}" "$bin_dir/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w -t 60 \
    -o "-p $port -k $pg_dir -c listen_addresses=127.0.0.1 -c max_connections=300" start >/dev/null
  wait "$wrk_pid"
  curl -sf "$url/v1/db/users/$uid/p" -H "Authorization: Bearer $token" >"$dir/tree" || echo null >"$dir/tree"
  local summary refused lines
  summary=$(readback "$dir/acks" "$dir/tree") || failed=1
  refused=$(awk -F'\t' '{n += split($3, a, " ")} END {print n + 0}' "$dir/acks")
  lines=$(wc -l <"$dir/err")
  say "PostgreSQL stopped 5 s under load: $summary, $refused answered 503, $lines log lines"
  grep -c "UNAVAILABLE\|host\|port" "$dir/err" >/dev/null
  kill -TERM "$server_pid"; wait "$server_pid" 2>/dev/null; server_pid=""
}

say "talebound-cloud soak on $(nproc) cores, server pinned to cores 0,1 ($(date -u +%FT%TZ))"
say "== load"
# The PUT runs write a key per request into one user's tree: the tree quota is lifted for them
# (the load script lifts it for its own runs).
quota_lifted="--quota-leaves 1000000000 --quota-bytes 1000000000000"
TB_LOAD_SECONDS=${TB_LOAD_SECONDS:-30} bash "$root/bench/cloud/load-cloud.sh" "$build" 2>&1 |
  grep -v '^thread ' | tee -a "$report"
[ "${PIPESTATUS[0]}" = 0 ] || failed=1
say "== SIGKILL under load"
kill_rounds sqlite
pg_dir=$work/pg
pg_url=$(bash "$root/scripts/pg-test-server.sh" start "$pg_dir")
kill_rounds postgresql --store "$pg_url"
say "== PostgreSQL restart under load"
pg_restart_under_load
say "== abuse, SQLite"
python3 "$root/bench/server/abuse.py" "$bin" 2>&1 | tee -a "$report" || failed=1
say "== abuse, PostgreSQL"
python3 "$root/bench/server/abuse.py" "$bin" --store "$pg_url" 2>&1 | tee -a "$report" || failed=1
say "== result: $([ $failed = 0 ] && echo PASS || echo FAIL)"
cp "$report" "${TB_SOAK_REPORT:-$root/build/server-soak-report.txt}" 2>/dev/null || true
exit $failed
