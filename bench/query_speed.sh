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
#   5. the rows of our statement against those of the established one
#      (`union` between the department arms), compared in full.
#
#   bench/query_speed.sh BUILD_DIR DB_FILE [RUNS]
#
# DB_FILE is made by bench_search_load (1 M bill lines over 24 months up to
# 2025-06-30 and 1 M live settings) when it does not exist.
set -eu
build=${1:?build directory}
db=${2:?database file}
runs=${3:-5}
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
  "$cli" "$@" --sql-log "$out/log" >/dev/null
  sed -n 's/^sql: //p' "$out/log" | grep -i 'tbddzx_thsp\|thszdcb' | tail -n 1
}

goods=$(sqlite3 "$db" "select f_spbm from tb202506_ddzx_thszdcb where f_spbm like '9%' limit 1")
store=$(sqlite3 "$db" "select f_bmbm from tb202506_ddzx_thszdcb where f_bmlx='1' limit 1")
echo "goods $goods, store $store"

echo "== 1. kind-1 search, 24 months, one goods item / one store"
farm-bench -n "$runs" -- "$cli" search $common --from $from --to $today --where "f_spbm = $goods" --export "$out/g.csv"
farm-bench -n "$runs" -- "$cli" search $common --from $from --to $today --where "f_bmbm = $store" --export "$out/s.csv"

echo "== 2. unconditioned 24-month search to CSV, against sqlite3 -csv"
search=$(statement_of search $common --from $from --to $today --export "$out/a.csv")
printf '%s;\n' "$search" > "$out/search.sql"
farm-bench -n "$runs" --timeout 600 -- "$cli" search $common --from $from --to $today --export "$out/a.csv" \
  --vs "sh -c 'sqlite3 -csv $db < $out/search.sql > $out/shell.csv'"

echo "== 3. browse of returnable goods to CSV, against sqlite3 -csv"
browse=$(statement_of browse $common --export "$out/b.csv")
printf '%s;\n' "$browse" > "$out/browse.sql"
farm-bench -n "$runs" --timeout 600 -- "$cli" browse $common --export "$out/b.csv" \
  --vs "sh -c 'sqlite3 -csv $db < $out/browse.sql > $out/shell.csv'"

echo "== 4. browse to XLSX"
farm-bench -n 3 --timeout 600 -- "$cli" browse $common --export "$out/b.xlsx"

echo "== 5. our search statement against the established one, row for row"
printf '%s;\n' "$search" | sed 's/ union all / union /' > "$out/established.sql"
grep -c ' union all ' "$out/search.sql" >/dev/null || { echo "our statement has no union all"; exit 1; }
sqlite3 -csv "$db" < "$out/search.sql" > "$out/ours.csv"
sqlite3 -csv "$db" < "$out/established.sql" > "$out/established.csv"
if cmp -s "$out/ours.csv" "$out/established.csv"; then
  echo "same rows in the same order: $(wc -l < "$out/ours.csv") rows"
else
  echo "THE ROWS DIFFER"; exit 1
fi
for where in "f_spbm = '$goods'" "f_bmbm = '$store'"; do
  sed "s/where '1'='1' /where '1'='1' and ($where)/g" "$out/search.sql" > "$out/ours-w.sql"
  sed "s/where '1'='1' /where '1'='1' and ($where)/g" "$out/established.sql" > "$out/est-w.sql"
  sqlite3 -csv "$db" < "$out/ours-w.sql" > "$out/ours-w.csv"
  sqlite3 -csv "$db" < "$out/est-w.sql" > "$out/est-w.csv"
  cmp -s "$out/ours-w.csv" "$out/est-w.csv" && echo "where $where: same $(wc -l < "$out/ours-w.csv") rows" \
    || { echo "where $where: THE ROWS DIFFER"; exit 1; }
done
