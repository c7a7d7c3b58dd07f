#!/usr/bin/env bash
# Makes sure unixODBC knows the drivers the tests use: "SQLite3", "PostgreSQL ANSI" and
# "PostgreSQL Unicode". The Debian packages register them; this registers any that is missing.
set -euo pipefail
known=$(odbcinst -q -d 2>/dev/null || true)
register() {
  local name=$1 driver=$2 setup=$3
  if ! grep -qxF "[$name]" <<<"$known"; then
    echo "Registering ODBC driver '$name'"
    local tmp
    tmp=$(mktemp)
    printf '[%s]\nDescription=%s\nDriver=%s\nSetup=%s\n' "$name" "$name" "$driver" "$setup" >"$tmp"
    odbcinst -i -d -f "$tmp" >/dev/null
    rm -f "$tmp"
  fi
}
register "SQLite3" libsqlite3odbc.so libsqlite3odbc.so
register "PostgreSQL ANSI" psqlodbca.so libodbcpsqlS.so
register "PostgreSQL Unicode" psqlodbcw.so libodbcpsqlS.so
