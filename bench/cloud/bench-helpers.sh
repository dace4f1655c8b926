# shellcheck shell=bash disable=SC2154,SC2034
# Shell functions shared by the cloud load scripts; sourced, not run. The caller sets $bin (the
# server) and $cpus (the cores it may use).

# Starts the server on a free port of 127.0.0.1 with its data in DIR and the given extra
# arguments; sets server_pid and url, or prints the server's errors and exits.
launch_server() {  # $1: data directory, rest: server arguments
  local dir=$1; shift
  mkdir -p "$dir"
  taskset -c "$cpus" "$bin" --listen 127.0.0.1:0 --data-dir "$dir" --threads 160 "$@" \
    >"$dir/out" 2>"$dir/err" &
  server_pid=$!
  for _ in $(seq 100); do
    grep -q "listening on" "$dir/out" 2>/dev/null && break
    sleep 0.1
  done
  local port
  port=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\) .*/\1/p' "$dir/out")
  [ -n "$port" ] || { echo "talebound-cloud did not start:"; cat "$dir/err"; exit 1; }
  url=http://127.0.0.1:$port
}

json_field() { python3 -c "import json,sys; print(json.load(sys.stdin)['$1'])"; }

# Prints "requests/s p50 p99 errors" from wrk's --latency output.
summarise() {
  awk '
    /Requests\/sec/ {rps=$2}
    /^ +50%/ {p50=$2}
    /^ +99%/ {p99=$2}
    /Non-2xx/ {non2xx=$NF}
    /Socket errors/ {gsub(",", ""); sock=$4+$6+$8+$10}
    END {printf "%10s req/s   p50 %8s   p99 %8s   errors %d\n", rps, p50, p99, non2xx+sock}' "$1"
}
