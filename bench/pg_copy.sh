#!/bin/sh
# Copies a large SQLite copy of the demo (made by bench_search_load) into a
# new PostgreSQL database, for running bench/query_speed.sh's searches there:
# the module's schema comes from `goodsback init`, then the base data, the
# live settings and every month's bill tables are copied table by table.
#
#   bench/pg_copy.sh BUILD_DIR SQLITE_FILE PG_SERVER_URL DBNAME
#
# PG_SERVER_URL names the server's "postgres" database
# (postgresql://postgres@127.0.0.1:PORT/postgres); psql must be on PATH.
set -eu
build=${1:?build directory}
db=${2:?sqlite file}
server=${3:?server url}
name=${4:?database name}
target=${server%/*}/$name
psql "$server" -qc "drop database if exists $name" -c "create database $name"
first=$(sqlite3 "$db" "select f_csz from tbSysMsg where f_Csmc='qyny'")
GOODSBACK_PASSWORD=${GOODSBACK_PASSWORD:-bench operator} "$build/bin/goodsback-cli" init --database "$target" --today 20250630 --go-live "$first" --unit-type 00 \
  --operator 001 --operator-name 系统管理员 >/dev/null
tables=$(sqlite3 "$db" "select name from sqlite_master where type='table' and (name like 'tb%ddzx_thszd%' or name in
  ('tbbmda','tbbmflda','tbspda','tbddzx_thsp','tbddzx_thrq','tbddzx_nothsp','tbgysda','tbgysdz')) order by name")
for t in $tables; do
  psql "$target" -qc "truncate $t"
  sqlite3 -csv "$db" "select * from $t" | psql "$target" -qc "\\copy $t from stdin with (format csv)"
done
psql "$target" -qc "analyze"
echo "$target: $(psql "$target" -tAc "select count(*) from tbddzx_thsp") settings"
