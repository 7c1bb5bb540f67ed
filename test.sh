#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite twice: once
# on an optimised build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer. The data-service suite and the saving tests run
# on SQLite and on a throwaway PostgreSQL server started here (skipped, with
# the reason, when PostgreSQL cannot be installed). Exits non-zero on any
# failure.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
source scripts/pg-cluster.sh
if ! install_missing_packages "${GOODSBACK_TEST_PACKAGES[@]}"; then
  echo "The PostgreSQL packages could not be installed; the PostgreSQL tests will be skipped."
  install_missing_packages
fi

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
own_runtime_dir=""
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  # A runtime folder for Qt for this run only, removed when the script ends.
  XDG_RUNTIME_DIR=$(mktemp -d)
  own_runtime_dir=$XDG_RUNTIME_DIR
  export XDG_RUNTIME_DIR
fi
cleanup() {
  pg_cluster_stop
  [ -n "$own_runtime_dir" ] && rm -rf "$own_runtime_dir"
  return 0
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "== PostgreSQL for the tests =="
# A throwaway server: speed over durability (the tests kill clients, never the server).
PG_CLUSTER_OPTIONS="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
if pg_cluster_start; then
  pg_summary="on a throwaway PostgreSQL $("$PG_CLUSTER_BIN/postgres" --version | awk '{print $3}') at 127.0.0.1:$PG_CLUSTER_PORT"
  echo "started $pg_summary"
else
  pg_summary="skipped: $PG_CLUSTER_WHY"
  echo "PostgreSQL tests $pg_summary"
  unset GOODSBACK_TEST_PG
fi

summary=()
# Runs one build's tests, the SQLite ones and the PostgreSQL ones, and notes
# their outcome lines for the summary.
run_suite() {
  local build=$1 name=$2 engine label result status=0
  for engine in sqlite postgresql; do
    label=$([ $engine = sqlite ] && echo "SQLite" || echo "PostgreSQL")
    echo "-- $name: $label --"
    set +e
    result=$(cd "$build" && ctest --output-on-failure -j"$jobs" -L "^$engine\$" 2>&1)
    local rc=$?
    set -e
    echo "$result"
    local line
    line=$(echo "$result" | grep -E "tests passed|No tests were found" | tail -n 1)
    local skipped
    skipped=$(echo "$result" | grep -c "\*\*\*Skipped" || true)
    if [ $engine = postgresql ]; then
      [ "$skipped" -gt 0 ] && line="$line, $skipped skipped"
      # The screenshot test's picture count, from the test log.
      local pictures
      pictures=$(grep -ho "screenshots on PostgreSQL: [0-9]* pictures, the same names as on SQLite" \
        "$build/Testing/Temporary/LastTest.log" 2>/dev/null | tail -n 1 || true)
      [ -n "$pictures" ] && line="$line, $pictures"
      summary+=("$name, $label ($pg_summary): $line")
    else
      summary+=("$name, $label: $line")
    fi
    [ $rc -eq 0 ] || status=1
  done
  return $status
}

echo "== build (release) =="
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
echo "== target graph (release) =="
scripts/target-graph.sh build/release
summary+=("release, target graph: no cycle, the host links none of the module's widget targets")
cmake --build build/release -j"$jobs"
echo "== tests (release) =="
if ! run_suite build/release release; then
  echo "== summary =="
  printf '%s\n' "${summary[@]}"
  echo "Some tests failed."
  exit 1
fi

echo "== Debian package (release) =="
scripts/package-check.sh build/release
summary+=("release, Debian package: files, Depends and the unpacked host's screenshots checked")

echo "== build (address and undefined-behaviour sanitizers) =="
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DGOODSBACK_SANITIZE=ON >/dev/null
cmake --build build/sanitize -j"$jobs"
echo "== tests (sanitizers) =="
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
sanitize_ok=0
run_suite build/sanitize sanitizers || sanitize_ok=1

echo "== summary =="
printf '%s\n' "${summary[@]}"
if [ $sanitize_ok -ne 0 ]; then
  echo "Some tests failed."
  exit 1
fi
echo "All tests passed."
