#!/usr/bin/env bash
# PUT rates on PostgreSQL once the planner's statistics know one user with a large tree: that
# user's writes and another user's, before and after ANALYZE. A statement whose plan follows the
# statistics would slow down after ANALYZE (for the large user, and for everyone behind it in the
# writer lanes); ours must not. Only 127.0.0.1 is used.
#   bench/cloud/load-after-analyze.sh [BUILD_DIR]    (default build/release)
# TB_LEAVES (default 70000) sets the large user's tree, TB_SKEW_SECONDS (default 10) each PUT run;
# TB_SERVER_CPUS and TB_CLIENT_CPUS as in load-cloud.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=bench/cloud/bench-helpers.sh
source "$here/bench-helpers.sh"
build=${1:-$root/build/release}
bin=$build/app/talebound-cloud/talebound-cloud
leaves=${TB_LEAVES:-70000}
seconds=${TB_SKEW_SECONDS:-10}
cpus=${TB_SERVER_CPUS:-0,1}
client_cpus=${TB_CLIENT_CPUS:-2-$(($(nproc) - 1))}
[ -x "$bin" ] || { echo "no $bin: build the release tree first" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is missing (apt-get install wrk)" >&2; exit 1; }
work=$(mktemp -d /tmp/load-after-analyze.XXXXXX)
chmod 755 "$work"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  bash "$root/scripts/pg-test-server.sh" stop "$work/pg" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

pg_url=$(taskset -c "$client_cpus" bash "$root/scripts/pg-test-server.sh" start "$work/pg")
launch_server "$work/data" --quota-leaves 1000000000 --quota-bytes 1000000000000 --store "$pg_url"

sign_up() {  # $1: address; prints "uid token"
  local session
  session=$(curl -sf -XPOST "$url/v1/accounts/signup" -d "{\"email\":\"$1\",\"password\":\"bench-password\"}")
  echo "$(echo "$session" | json_field uid) $(echo "$session" | json_field idToken)"
}
read -r big_uid big_token < <(sign_up big@bench.test)
read -r small_uid small_token < <(sign_up small@bench.test)
curl -sf -XPUT "$url/v1/db/users/$small_uid/data/diamonds" -H "Authorization: Bearer $small_token" -d 100 >/dev/null

# The large tree, in bodies of 10,000 leaves (well under the body limit).
for ((start = 0; start < leaves; start += 10000)); do
  python3 -c "import sys; s, n = int(sys.argv[1]), int(sys.argv[2]); import json; print(json.dumps({f'k{i}': i for i in range(s, min(s + 10000, n))}))" \
    "$start" "$leaves" >"$work/body.json"
  curl -sf -XPUT "$url/v1/db/users/$big_uid/big/part$start" -H "Authorization: Bearer $big_token" \
    -H "Content-Type: application/json" --data-binary "@$work/body.json" >/dev/null
done

put_run() {  # $1: uid, $2: token, $3: path below the user, $4: output
  TB_TOKEN=$2 TB_PATH=/v1/db/users/$1/$3 TB_ACKS=$4.acks \
    timeout $((seconds + 30)) taskset -c "$client_cpus" wrk -t 32 -c 32 -d "${seconds}s" --latency \
    -s "$here/put.lua" "$url" >"$4"
}
# Both users write at once, as the lanes are shared: a slow plan for one would hold up the other.
put_pair() {  # $1: when
  put_run "$big_uid" "$big_token" "$1" "$work/big.txt" &
  local big=$!
  put_run "$small_uid" "$small_token" "$1" "$work/small.txt"
  wait "$big"
  printf "%-32s" "large user, $1 ANALYZE"; summarise "$work/big.txt"
  printf "%-32s" "other user, $1 ANALYZE"; summarise "$work/small.txt"
}

echo "PUTs on PostgreSQL, one user with $leaves leaves and one with 1, both writing at once: ${seconds}s runs, server on cores $cpus, wrk and PostgreSQL on $client_cpus"
put_pair before
psql -q "$pg_url" -c "ANALYZE"
put_pair after
