#!/usr/bin/env bash
# A private PostgreSQL server for the tests that need one.
#
#   scripts/postgres-test.sh start   initialise (first time) and start the server
#                                    on a private port and data directory, create
#                                    the test database and write the connection
#                                    file build/postgres/dsn
#   scripts/postgres-test.sh stop    stop the server (and remove its folder when
#                                    it had to be under /tmp)
#   scripts/postgres-test.sh env     print "export PRAVIK_PG_DSN=..." for a shell
#
# Tests read the connection string from PRAVIK_PG_DSN (or from the file named
# by PRAVIK_PG_DSN_FILE) and skip themselves when neither is given.
# Uses Debian's `postgresql` package binaries; nothing of the machine's own
# clusters is touched. initdb refuses root, so as root the server runs as the
# `postgres` user.
set -euo pipefail
cd "$(dirname "$0")/.."

ROOT="${PRAVIK_PG_ROOT:-$PWD/build/postgres}"
# A port of this checkout's own, so that two checkouts can test side by side.
PORT="${PRAVIK_PG_PORT:-$((54000 + $(printf '%s' "$PWD" | cksum | cut -d' ' -f1) % 900))}"
DB="pravik_test"
DSN_FILE="$ROOT/dsn"
mkdir -p "$ROOT"
# The server's own folders must be reachable by the user it runs as; when
# the build tree is not (a private home folder), they go under /tmp.
SERVER_ROOT="$ROOT"
if [ "$(id -u)" -eq 0 ] && ! runuser -u postgres -- test -x "$ROOT" 2>/dev/null; then
  SERVER_ROOT="/tmp/pravik-postgres-$PORT"
fi
DATA="$SERVER_ROOT/data"
SOCK="$SERVER_ROOT/run"
LOG="$SERVER_ROOT/server.log"

BIN=""
for d in /usr/lib/postgresql/*/bin; do
  [ -x "$d/initdb" ] && BIN="$d"
done
if [ -z "$BIN" ]; then
  echo "postgres-test: no PostgreSQL server binaries under /usr/lib/postgresql/*/bin" >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

dsn() {
  # The PostgreSQL ODBC driver (its single-byte build, with a LATIN1 client
  # encoding: the system's text is 8-bit) is named by its library path so that
  # the tests need no odbcinst.ini entry of the machine.
  local drv=""
  for f in /usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so /usr/lib/aarch64-linux-gnu/odbc/psqlodbca.so /usr/lib/odbc/psqlodbca.so; do
    [ -f "$f" ] && drv="$f" && break
  done
  local user
  if [ "$(id -u)" -eq 0 ]; then user=postgres; else user="$(id -un)"; fi
  echo "Driver=$drv;Servername=127.0.0.1;Port=$PORT;Database=$DB;Username=$user;Password=;ConnSettings=SET client_encoding TO 'LATIN1';"
}

start() {
  # A start that fails leaves no server and no folder under /tmp behind
  # (the log goes to the build tree first).
  trap 'rc=$?; if [ "$rc" -ne 0 ]; then keep_log; stop; fi; exit "$rc"' EXIT
  mkdir -p "$SERVER_ROOT" "$SOCK"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$SERVER_ROOT" "$SOCK"; fi
  if [ ! -f "$DATA/PG_VERSION" ]; then
    as_owner "$BIN/initdb" -D "$DATA" -A trust -E UTF8 --no-locale >"$ROOT/initdb.log" 2>&1 || {
      cat "$ROOT/initdb.log" >&2; exit 1; }
  fi
  # Durable (fsync on) but without waiting for the log at each commit, so the
  # tests stay fast; a session that needs durable commits sets
  # synchronous_commit on. Prepared transactions are allowed for the
  # router's commit benchmark, one for each of its 64 clients side by side.
  if ! as_owner "$BIN/pg_ctl" -D "$DATA" status >/dev/null 2>&1; then
    as_owner "$BIN/pg_ctl" -D "$DATA" -l "$LOG" -w -t 60 \
      -o "-p $PORT -k $SOCK -c listen_addresses=127.0.0.1 -c fsync=on -c synchronous_commit=off -c max_prepared_transactions=128" start >/dev/null
  fi
  if ! as_owner "$BIN/psql" -h "$SOCK" -p "$PORT" -d postgres -tAc "SELECT 1 FROM pg_database WHERE datname='$DB'" | grep -q 1; then
    # LATIN1: the system moves single-byte text, and the driver then reports
    # the length of a CHAR(n) column as n. A schema named after the user is
    # the current schema of its sessions, so that its tables stay apart
    # from those of "public".
    as_owner "$BIN/createdb" -h "$SOCK" -p "$PORT" -E LATIN1 -T template0 "$DB"
    as_owner "$BIN/psql" -h "$SOCK" -p "$PORT" -d "$DB" -qc "CREATE SCHEMA AUTHORIZATION CURRENT_USER"
  fi
  dsn >"$DSN_FILE"
  echo "postgres-test: server on 127.0.0.1:$PORT, connection string in $DSN_FILE"
}

# The server's log, where it outlives a server folder under /tmp.
keep_log() {
  if [ "$SERVER_ROOT" != "$ROOT" ] && [ -f "$LOG" ]; then
    cp "$LOG" "$ROOT/server.log" 2>/dev/null || true
    echo "postgres-test: the server's log is in $ROOT/server.log" >&2
  fi
}

stop() {
  if [ -f "$DATA/PG_VERSION" ]; then
    as_owner "$BIN/pg_ctl" -D "$DATA" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -f "$DSN_FILE"
  # A server folder under /tmp goes with its server (one in the build tree
  # stays for the next start).
  if [ "$SERVER_ROOT" != "$ROOT" ]; then rm -rf "$SERVER_ROOT"; fi
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  env) echo "export PRAVIK_PG_DSN='$(dsn)'" ;;
  *) echo "usage: $0 start|stop|env" >&2; exit 2 ;;
esac
