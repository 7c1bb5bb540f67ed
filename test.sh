#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite twice: once
# on an optimised build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer. The data-service suite and the saving tests run
# on SQLite and on a throwaway PostgreSQL server started here (skipped, with
# the reason, when PostgreSQL cannot be installed). Exits non-zero on any
# failure; the summary gives each stage's time.
#
#   ./test.sh                  everything (what CI runs)
#   ./test.sh --area NAME      only the tests of one area (ctest label: common,
#                              dataservice, service, ui, lookup, entry, queries,
#                              module, app), on both builds and engines
#   ./test.sh --quick          the release build and SQLite only; with --area,
#                              only that area's program and what it needs are built
# The target-graph and package checks run when no area is chosen.
set -euo pipefail
cd "$(dirname "$0")"

area=""
quick=0
while [ $# -gt 0 ]; do
  case "$1" in
    --area) [ $# -ge 2 ] || { echo "--area needs a name" >&2; exit 2; }; area=$2; shift 2 ;;
    --area=*) area=${1#--area=}; shift ;;
    --quick) quick=1; shift ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1 (see ./test.sh --help)" >&2; exit 2 ;;
  esac
done
areas=(common dataservice service ui lookup entry queries module app)
if [ -n "$area" ] && [[ ! " ${areas[*]} " =~ " $area " ]]; then
  echo "unknown area: $area (one of: ${areas[*]})" >&2
  exit 2
fi

# Stage times for the summary.
stage_names=()
stage_seconds=()
stage_started=0
stage_begin() { stage_started=$SECONDS; echo "== $1 =="; }
stage_end() { stage_names+=("$1"); stage_seconds+=($((SECONDS - stage_started))); }
minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

source scripts/deps.sh
source scripts/pg-cluster.sh
stage_begin "install"
if [ $quick -eq 1 ]; then
  install_missing_packages "${GOODSBACK_BUILD_TOOLS[@]}"
elif ! install_missing_packages "${GOODSBACK_BUILD_TOOLS[@]}" "${GOODSBACK_TEST_PACKAGES[@]}"; then
  echo "The PostgreSQL packages could not be installed; the PostgreSQL tests will be skipped."
  install_missing_packages "${GOODSBACK_BUILD_TOOLS[@]}"
fi
stage_end "install"

jobs=$(nproc)
# One test a core: more at once was measured slower (the sanitizer runs
# and the database server contend for the same cores).
test_jobs=$jobs
export QT_QPA_PLATFORM=offscreen
# ccache and precompiled headers: the headers' modification times do not
# change what a cached object holds.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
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

engines=(sqlite postgresql)
if [ $quick -eq 1 ]; then
  engines=(sqlite)
else
  stage_begin "PostgreSQL for the tests"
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
  stage_end "PostgreSQL start"
fi

summary=()
print_summary() {
  echo "== summary =="
  [ -n "$area" ] && echo "area: $area"
  printf '%s\n' "${summary[@]}"
  local i total=$SECONDS
  echo "stage times (machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)):"
  for i in "${!stage_names[@]}"; do
    printf '  %-34s %s\n' "${stage_names[$i]}" "$(minutes "${stage_seconds[$i]}")"
  done
  printf '  %-34s %s\n' "total" "$(minutes "$total")"
}
fail() {
  print_summary
  echo "$1"
  exit 1
}

# Configures a build folder, with Ninja when it is there (a folder made
# before keeps its generator).
configure() {
  local dir=$1 generator=()
  shift
  [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S . -B "$dir" "${generator[@]}" "$@" >/dev/null
}

# Builds one build folder: the whole project, or only what the chosen area's
# tests need.
build() {
  local dir=$1
  if [ -n "$area" ] && [ $quick -eq 1 ]; then
    cmake --build "$dir" -j"$jobs" --target "${area}_tests"
  else
    cmake --build "$dir" -j"$jobs"
  fi
}

# Configures and builds one build folder, each a stage of its own.
configure_and_build() {
  local name=$1 dir=$2
  shift 2
  stage_begin "configure ($name)"
  configure "$dir" "$@"
  stage_end "configure ($name)"
  stage_begin "build ($name)"
  build "$dir"
  stage_end "build ($name)"
}

# Runs one build's tests on each engine and notes their outcome lines for
# the summary.
run_suite() {
  local build=$1 name=$2 engine label result status=0
  local area_filter=()
  [ -n "$area" ] && area_filter=(-L "^$area\$")
  for engine in "${engines[@]}"; do
    label=$([ $engine = sqlite ] && echo "SQLite" || echo "PostgreSQL")
    stage_begin "$name: $label"
    set +e
    result=$(cd "$build" && ctest --output-on-failure -j"$test_jobs" -L "^$engine\$" "${area_filter[@]}" 2>&1)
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
    stage_end "tests, $name, $label"
    [ $rc -eq 0 ] || status=1
  done
  return $status
}

# Optimised, with line tables only: backtraces name file and line, and the
# build takes a fifth less time than with full debug information.
# The benchmarks are built too (not run): they use the module's interfaces
# and must not fall behind them.
configure_and_build release build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DGOODSBACK_BENCH=ON
# The checks of the whole build run when no area is chosen.
whole=$([ $quick -eq 0 ] && [ -z "$area" ] && echo 1 || echo 0)
if [ "$whole" -eq 1 ]; then
  stage_begin "target graph (release)"
  scripts/target-graph.sh build/release
  summary+=("release, target graph: no cycle, the host links none of the module's widget targets nor Qt Test")
  stage_end "target graph"
fi
run_suite build/release release || fail "Some tests failed."

if [ $quick -eq 1 ]; then
  print_summary
  echo "All tests passed (quick: the release build on SQLite only)."
  exit 0
fi

if [ "$whole" -eq 1 ]; then
  stage_begin "Debian package (release)"
  scripts/package-check.sh build/release
  summary+=("release, Debian package: files, Depends, no Qt Test, the unpacked host's refusal of --screenshot and the build tree's tour on the unpacked module checked")
  stage_end "Debian package check"
fi

configure_and_build sanitizers build/sanitize -DCMAKE_BUILD_TYPE=Debug -DGOODSBACK_SANITIZE=ON
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
# use_tls=0: this GCC's LeakSanitizer misreads glibc's table of dynamic TLS
# blocks once enough libraries with thread-local data are loaded, and its
# tracer dies on a stale entry ("Tracer caught signal 11") after a test
# program has passed. Without scanning TLS it is stricter, not laxer: memory
# that only thread-local data holds is reported (libcups' per-thread globals
# are suppressed in tests/lsan.supp).
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0:use_tls=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The release run's test times, so that ctest starts the longest tests first
# here too (a first run has none of its own).
release_costs=build/release/Testing/Temporary/CTestCostData.txt
if [ -f "$release_costs" ] && [ ! -f build/sanitize/Testing/Temporary/CTestCostData.txt ]; then
  mkdir -p build/sanitize/Testing/Temporary
  cp "$release_costs" build/sanitize/Testing/Temporary/
fi
run_suite build/sanitize sanitizers || fail "Some tests failed."

print_summary
echo "All tests passed."
