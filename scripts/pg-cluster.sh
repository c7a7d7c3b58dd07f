#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests.
#   scripts/pg-cluster.sh start  -> prints "export QM_PG_...=..." lines for the tests
#   scripts/pg-cluster.sh stop DIR
# Listens on 127.0.0.1 only, at a free port, with its socket in its own folder and
# SCRAM password authentication for a test role with a generated password.
set -euo pipefail
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$PGBIN" ] || { echo "pg-cluster: PostgreSQL server binaries not found" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "${1:-}" in
start)
  dir=$(mktemp -d /tmp/qm-pg.XXXXXX)
  chmod 700 "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  superpw=$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')
  testpw=$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')
  printf '%s\n' "$superpw" >"$dir/superpw"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/superpw"
  as_owner "$PGBIN/initdb" -D "$dir/data" -U postgres --pwfile="$dir/superpw" \
      --auth-local=scram-sha-256 --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; exit 1; }
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' 2>/dev/null || echo 54329)
  as_owner "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$dir" start >/dev/null \
    || { cat "$dir/server.log" >&2; exit 1; }
  PGPASSWORD=$superpw "$PGBIN/psql" -h 127.0.0.1 -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 -q \
      -c "CREATE ROLE qmtest LOGIN PASSWORD '$testpw';" -c "CREATE DATABASE qmtest OWNER qmtest ENCODING 'UTF8';" >/dev/null
  rm -f "$dir/superpw"
  echo "export QM_PG_DIR=$dir QM_PG_HOST=127.0.0.1 QM_PG_PORT=$port QM_PG_DATABASE=qmtest QM_PG_USER=qmtest QM_PG_PASSWORD=$testpw"
  ;;
stop)
  dir=${2:?usage: pg-cluster.sh stop DIR}
  case "$dir" in /tmp/qm-pg.*) ;; *) echo "pg-cluster: refusing to remove '$dir'" >&2; exit 1 ;; esac
  if [ -d "$dir/data" ]; then
    as_owner "$PGBIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: pg-cluster.sh start | stop DIR" >&2
  exit 2
  ;;
esac
