# A throwaway PostgreSQL cluster for the tests and benchmarks: a data folder
# and a socket folder in a temporary directory, a free port on 127.0.0.1,
# trust authentication for the local user "postgres". Sourced; call
# pg_cluster_start, then pg_cluster_stop on every exit path.
#
# After a successful start GOODSBACK_TEST_PG holds the URL of its
# "postgres" database; when the server binaries are missing it stays empty
# and PG_CLUSTER_WHY says why.

pg_cluster_bin() {
  local dir
  for dir in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ] && { echo "$dir"; return 0; }
  done
  return 1
}

# Runs a command as the cluster's owner: "postgres" when we are root (the
# server refuses to run as root), else ourselves.
pg_cluster_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

pg_cluster_free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

pg_cluster_start() {
  GOODSBACK_TEST_PG=""
  PG_CLUSTER_WHY=""
  local bin
  if ! bin=$(pg_cluster_bin); then
    PG_CLUSTER_WHY="the PostgreSQL server binaries (package postgresql) are not installed"
    return 1
  fi
  if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
    PG_CLUSTER_WHY="there is no user \"postgres\" to run the server as"
    return 1
  fi
  PG_CLUSTER_DIR=$(mktemp -d /tmp/goodsback-pg.XXXXXX)
  chmod 755 "$PG_CLUSTER_DIR"
  mkdir -p "$PG_CLUSTER_DIR/data" "$PG_CLUSTER_DIR/socket"
  [ "$(id -u)" -eq 0 ] && chown -R postgres "$PG_CLUSTER_DIR/data" "$PG_CLUSTER_DIR/socket"
  PG_CLUSTER_BIN=$bin
  PG_CLUSTER_PORT=$(pg_cluster_free_port)
  if ! pg_cluster_as_owner "$bin/initdb" -D "$PG_CLUSTER_DIR/data" -U postgres -A trust \
       --encoding=UTF8 --locale=C.UTF-8 >"$PG_CLUSTER_DIR/initdb.log" 2>&1; then
    PG_CLUSTER_WHY="initdb failed: $(tail -n 3 "$PG_CLUSTER_DIR/initdb.log" | tr '\n' ' ')"
    rm -rf "$PG_CLUSTER_DIR"
    return 1
  fi
  local options="-p $PG_CLUSTER_PORT -k $PG_CLUSTER_DIR/socket -c listen_addresses=127.0.0.1 -c max_connections=200 ${PG_CLUSTER_OPTIONS:-}"
  if ! pg_cluster_as_owner "$bin/pg_ctl" -D "$PG_CLUSTER_DIR/data" -l "$PG_CLUSTER_DIR/socket/server.log" \
       -o "$options" -w -t 60 start >/dev/null; then
    PG_CLUSTER_WHY="the server did not start: $(tail -n 3 "$PG_CLUSTER_DIR/socket/server.log" 2>/dev/null | tr '\n' ' ')"
    rm -rf "$PG_CLUSTER_DIR"
    return 1
  fi
  GOODSBACK_TEST_PG="postgresql://postgres@127.0.0.1:$PG_CLUSTER_PORT/postgres"
  export GOODSBACK_TEST_PG
  return 0
}

pg_cluster_stop() {
  [ -n "${PG_CLUSTER_DIR:-}" ] || return 0
  if [ -d "$PG_CLUSTER_DIR/data" ]; then
    pg_cluster_as_owner "$PG_CLUSTER_BIN/pg_ctl" -D "$PG_CLUSTER_DIR/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$PG_CLUSTER_DIR"
  PG_CLUSTER_DIR=""
}
