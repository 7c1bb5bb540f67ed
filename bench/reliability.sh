#!/usr/bin/env bash
# What saving bills promises under concurrency and crashes, on SQLite and on
# PostgreSQL: starts a throwaway PostgreSQL cluster (fsync on, as in use), runs
# the load test (bench_concurrent_saves) and the crash test (bench_crash_saves)
# on both engines and prints their figures as one table.
#
#   bench/reliability.sh BUILD-FOLDER [--clients N] [--saves M] [--runs R] [--seed S]
#
# BUILD-FOLDER is a build configured with -DGOODSBACK_BENCH=ON in which the
# targets bench_concurrent_saves and bench_crash_saves are built; nothing is
# built here. Each program's own report is printed as it ends. Exits non-zero
# when a program found a fault or could not run.
set -euo pipefail

usage() {
  echo "usage: $0 BUILD-FOLDER [--clients N] [--saves M] [--runs R] [--seed S]" >&2
  exit 2
}

[ $# -ge 1 ] || usage
build=$1
shift
clients=8
saves=200
runs=100
seed=1
while [ $# -gt 0 ]; do
  case $1 in
    --clients) clients=${2:?}; shift 2 ;;
    --saves) saves=${2:?}; shift 2 ;;
    --runs) runs=${2:?}; shift 2 ;;
    --seed) seed=${2:?}; shift 2 ;;
    *) usage ;;
  esac
done

load_bench=$build/bench/bench_concurrent_saves
crash_bench=$build/bench/bench_crash_saves
for program in "$load_bench" "$crash_bench"; do
  if [ ! -x "$program" ]; then
    echo "$program is missing: configure $build with -DGOODSBACK_BENCH=ON and build" \
         "bench_concurrent_saves and bench_crash_saves" >&2
    exit 2
  fi
done

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/pg-cluster.sh
source "$here/../scripts/pg-cluster.sh"

logs=$(mktemp -d /tmp/goodsback-reliability.XXXXXX)
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  pg_cluster_stop
  rm -rf "$logs"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The cluster with the server's defaults: fsync and synchronous commit stay on.
PG_CLUSTER_OPTIONS=""
engines=(sqlite)
if pg_cluster_start; then
  engines+=(postgresql)
  echo "PostgreSQL $("$PG_CLUSTER_BIN/postgres" --version | awk '{print $3}') at 127.0.0.1:$PG_CLUSTER_PORT," \
       "fsync=$("$PG_CLUSTER_BIN/psql" -X -A -t -h 127.0.0.1 -p "$PG_CLUSTER_PORT" -U postgres -c 'show fsync' postgres)"
else
  echo "PostgreSQL skipped: $PG_CLUSTER_WHY"
fi

# Runs one program, prints its report and keeps its RESULT line in $logs/NAME.
failed=0
run() {
  local name=$1 status=0
  shift
  echo
  echo "== $name: $*"
  "$@" >"$logs/$name.out" 2>&1 || status=$?
  cat "$logs/$name.out"
  grep '^RESULT ' "$logs/$name.out" | tail -n 1 >"$logs/$name" || true
  echo "exit=$status" >>"$logs/$name"
  [ "$status" -eq 0 ] || failed=1
}

# The value of KEY in the RESULT line kept for NAME ("-" when there is none).
value() {
  local found
  found=$(tr ' ' '\n' <"$logs/$1" | sed -n "s/^$2=//p" | head -n 1)
  echo "${found:--}"
}

for engine in "${engines[@]}"; do
  run "load-$engine" "$load_bench" --engine "$engine" --clients "$clients" --saves "$saves"
  run "crash-$engine" "$crash_bench" --engine "$engine" --runs "$runs" --seed "$seed"
done

echo
echo "Load: $clients clients x $saves three-page saves at once on one database"
printf '%-11s %11s %7s %8s %8s %8s %8s %18s %6s %8s %6s %5s\n' \
  engine "pages saved" failed batches retried saves/s bills/s "page ms p50/p95" dupl. partial lost exit
for engine in "${engines[@]}"; do
  n=load-$engine
  printf '%-11s %11s %7s %8s %8s %8s %8s %18s %6s %8s %6s %5s\n' "$engine" \
    "$(value "$n" saved)/$(value "$n" pages)" "$(value "$n" failed)" "$(value "$n" batches)" "$(value "$n" retried)" \
    "$(value "$n" saves_per_s)" "$(value "$n" bills_per_s)" "$(value "$n" page_ms_p50)/$(value "$n" page_ms_p95)" \
    "$(value "$n" duplicates)" "$(value "$n" partial)" "$(value "$n" lost_confirmed)" "$(value "$n" exit)"
done
echo
echo "Crash: $runs saving clients killed with SIGKILL at random moments (seed $seed)"
printf '%-11s %6s %22s %8s %12s %8s %6s %6s %5s\n' \
  engine runs "kills in a save/batch" bills unconfirmed partial dupl. lost exit
for engine in "${engines[@]}"; do
  n=crash-$engine
  printf '%-11s %6s %22s %8s %12s %8s %6s %6s %5s\n' "$engine" \
    "$(value "$n" runs)" "$(value "$n" killed_in_save)/$(value "$n" killed_in_batch)" "$(value "$n" bills)" "$(value "$n" unconfirmed)" \
    "$(value "$n" partial)" "$(value "$n" duplicates)" "$(value "$n" lost_confirmed)" "$(value "$n" exit)"
done
echo "(unconfirmed: committed just before the kill, so the client was never told; no fault)"
exit "$failed"
