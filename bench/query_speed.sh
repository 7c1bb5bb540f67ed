#!/bin/sh
# The command line's searches and exports on a large copy of the demo against
# the engine's own shell, paired run by run with farm-bench (on PATH):
#
#   1. kind-1 search over 24 months with a goods-code condition and with a
#      store condition, to CSV;
#   2. the unconditioned 24-month search to CSV, against `sqlite3 -csv`
#      running our statement;
#   3. the browser of returnable goods to CSV, against `sqlite3 -csv`;
#   4. the browser to XLSX: time and peak memory;
#   5. the rows of our statement against those of the established one,
#      compared in full (bench_search_text prints both).
#
#   bench/query_speed.sh BUILD_DIR DB_FILE [RUNS [PG_URL]]
#
# DB_FILE is made by bench_search_load (1 M bill lines over 24 months up to
# 2025-06-30 and 1 M live settings) when it does not exist. With PG_URL (a
# copy of it made by bench/pg_copy.sh), steps 1, 3 and 5 run on PostgreSQL
# too, against `psql --csv` (and step 2).
set -eu
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/xdg}
build=${1:?build directory}
db=${2:?database file}
runs=${3:-5}
pg=${4:-}
cli="$build/bin/goodsback-cli"
today=20250630
from=20230701
out=$(mktemp -d /tmp/goodsback-qs.XXXXXX)
trap 'rm -rf "$out"' EXIT INT TERM

if [ ! -f "$db" ]; then
  "$build/bench/bench_search_load" --file "$db" --lines 1000000 --rows 1000000 --today $today \
    --only browse --repeat 1 --no-engine >/dev/null
fi
url="sqlite:$db"
common="--database $url --kind 1 --today $today"

# The statement a command sends, as its log shows it.
statement_of() {
  rm -f "$out/log"
  "$cli" "$@" --sql-log "$out/log" >/dev/null 2>&1
  sed -n 's/^sql: //p' "$out/log" | grep -i 'tbddzx_thsp\|thszdcb' | tail -n 1
}

goods=$(sqlite3 "$db" "select f_spbm from tb202506_ddzx_thszdcb where f_spbm like '9%' limit 1")
store=$(sqlite3 "$db" "select f_bmbm from tb202506_ddzx_thszdcb where f_bmlx='1' limit 1")
echo "goods $goods, store $store"

echo "== 1. kind-1 search, 24 months, one goods item / one store"
for where in "f_spbm = $goods" "f_bmbm = $store"; do
  statement_of search $common --from $from --to $today --where "$where" --export "$out/w.csv" > "$out/w.sql.1"
  printf '%s;\n' "$(cat "$out/w.sql.1")" > "$out/w.sql"
  farm-bench -n "$runs" --vs "sh -c 'sqlite3 -csv $db < $out/w.sql > $out/shell.csv'" \
    -- "$cli" search $common --from $from --to $today --where "$where" --export "$out/w.csv"
done

echo "== 2. unconditioned 24-month search to CSV, against sqlite3 -csv"
search=$(statement_of search $common --from $from --to $today --export "$out/a.csv")
printf '%s;\n' "$search" > "$out/search.sql"
farm-bench -n "$runs" --timeout 900 --vs "sh -c 'sqlite3 -csv $db < $out/search.sql > $out/shell.csv'" \
  -- "$cli" search $common --from $from --to $today --export "$out/a.csv"

echo "== 3. browse of returnable goods to CSV, against sqlite3 -csv"
browse=$(statement_of browse $common --export "$out/b.csv")
printf '%s;\n' "$browse" > "$out/browse.sql"
farm-bench -n "$runs" --timeout 900 --vs "sh -c 'sqlite3 -csv $db < $out/browse.sql > $out/shell.csv'" \
  -- "$cli" browse $common --export "$out/b.csv"

echo "== 4. browse to XLSX"
farm-bench -n 3 --timeout 900 -- "$cli" browse $common --export "$out/b.xlsx"

echo "== 5. our search statement against the established one, row for row"
# The two texts as the search builds them, run by the engine's shell.
compare_rows() { # SHELL_COMMAND LABEL CONDITION
  "$build/bench/bench_search_text" 1 $from $today indexed "$3" > "$out/ours.sql"
  "$build/bench/bench_search_text" 1 $from $today established "$3" > "$out/est.sql"
  $1 < "$out/ours.sql" > "$out/ours.csv"
  $1 < "$out/est.sql" > "$out/est.csv"
  if cmp -s "$out/ours.csv" "$out/est.csv"; then
    echo "$2, where ${3:-nothing}: same $(wc -l < "$out/ours.csv") rows in the same order"
  else
    echo "$2, where ${3:-nothing}: THE ROWS DIFFER"
    return 1
  fi
}
for where in "" "f_spbm = '$goods'" "f_bmbm = '$store'"; do
  compare_rows "sqlite3 -csv $db" SQLite "$where" || exit 1
done

[ -n "$pg" ] || exit 0
echo "== PostgreSQL: 1. searches for one goods item / one store, against psql --csv"
pgcommon="--database $pg --kind 1 --today $today"
for where in "f_spbm = $goods" "f_bmbm = $store"; do
  printf '%s;\n' "$(statement_of search $pgcommon --from $from --to $today --where "$where" --export "$out/w.csv")" > "$out/pw.sql"
  farm-bench -n "$runs" --vs "sh -c 'psql --csv $pg -f $out/pw.sql > $out/shell.csv'" \
    -- "$cli" search $pgcommon --from $from --to $today --where "$where" --export "$out/w.csv"
done
echo "== PostgreSQL: 2. unconditioned 24-month search to CSV, against psql --csv"
printf '%s;\n' "$(statement_of search $pgcommon --from $from --to $today --export "$out/a.csv")" > "$out/ps.sql"
farm-bench -n "$runs" --timeout 900 --vs "sh -c 'psql --csv $pg -f $out/ps.sql > $out/shell.csv'" \
  -- "$cli" search $pgcommon --from $from --to $today --export "$out/a.csv"
echo "== PostgreSQL: 3. browse to CSV, against psql --csv"
printf '%s;\n' "$(statement_of browse $pgcommon --export "$out/b.csv")" > "$out/pb.sql"
farm-bench -n "$runs" --timeout 900 --vs "sh -c 'psql --csv $pg -f $out/pb.sql > $out/shell.csv'" \
  -- "$cli" browse $pgcommon --export "$out/b.csv"
echo "== PostgreSQL: 5. our search statement against the established one, row for row"
for where in "" "f_spbm = '$goods'" "f_bmbm = '$store'"; do
  compare_rows "psql --csv -q $pg" PostgreSQL "$where" || exit 1
done
