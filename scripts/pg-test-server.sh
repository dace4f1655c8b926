#!/usr/bin/env bash
# A throw-away PostgreSQL server for benchmarks and manual runs:
#   pg-test-server.sh start DIR   initdb into DIR, start on a free port of 127.0.0.1, print the URL
#   pg-test-server.sh stop DIR    stop it (DIR stays; remove it yourself)
# As root it runs the server as the unprivileged system user "tbtest", created when missing.
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?directory}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bin/pg_ctl" ] || { echo "no PostgreSQL under /usr/lib/postgresql (install postgresql)" >&2; exit 1; }
as=()
if [ "$(id -u)" = 0 ]; then
  flock /tmp/talebound-tbtest.lock sh -c \
    'id -u tbtest >/dev/null 2>&1 || useradd --system --no-create-home tbtest >/dev/null 2>&1'
  id -u tbtest >/dev/null
  as=(runuser -u tbtest --)
fi
case "$cmd" in
  start)
    mkdir -p "$dir"
    [ "$(id -u)" = 0 ] && chown tbtest "$dir"
    "${as[@]}" "$bin/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 >"$dir/initdb.log" 2>&1
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c max_connections=300" start >/dev/null
    echo "postgresql://postgres@127.0.0.1:$port/postgres"
    ;;
  stop)
    "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
