#!/usr/bin/env bash
# Fuzzes the parsers: builds the fuzz programs of fuzz/ with clang and
# libFuzzer (build/fuzz, under AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for SECONDS (default 60) at the lowest priority, one after
# the other, on a working copy of its committed corpus (fuzz/corpus/NAME)
# with its dictionary (fuzz/NAME.dict), 512 MB of memory at most and 10
# seconds an input. Inputs that reach new code are then merged into the
# committed corpus (review and commit them). A crash, leak, timeout or
# memory blow-up leaves its input in build/fuzz/artifacts/NAME/ and makes
# the script fail; the summary gives each program's executions, time, peak
# memory and corpus size.
#
#   scripts/fuzz.sh [SECONDS] [NAME ...]
#   scripts/fuzz.sh minimise [NAME ...]   shrinks the committed corpus to the
#                                         fewest inputs that reach the same code
#                                         (the regression-* inputs always stay)
#   names: xlsx ods csv xls filter conditions ini dburl masterdata (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."

minimise=0
if [ "${1:-}" = minimise ]; then
  minimise=1
  shift
  set -- 0 "$@"
fi
seconds=${1:-60}
[[ $seconds =~ ^[0-9]+$ ]] || { echo "usage: scripts/fuzz.sh [SECONDS] [NAME ...]" >&2; exit 2; }
shift || true
all=(xlsx ods csv xls filter conditions ini dburl masterdata)
names=("$@")
[ ${#names[@]} -eq 0 ] && names=("${all[@]}")
for name in "${names[@]}"; do
  [[ " ${all[*]} " =~ " $name " ]] || { echo "unknown fuzz program: $name (one of: ${all[*]})" >&2; exit 2; }
done

source scripts/deps.sh
install_missing_packages clang ninja-build

build=build/fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" -DGOODSBACK_FUZZ=ON -DGOODSBACK_TESTS=OFF >/dev/null
fi
targets=()
for name in "${names[@]}"; do targets+=("fuzz_$name"); done
# One build at a time in the folder, also when several runs share it.
flock "$build/.build-lock" cmake --build "$build" -j2 --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
# The leaks of system libraries the test suite knows (tests/lsan.supp).
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
if [ $minimise -eq 1 ]; then
  for name in "${names[@]}"; do
    corpus=fuzz/corpus/$name
    smaller=$build/minimised/$name
    rm -rf "$smaller"
    mkdir -p "$smaller"
    # Edges only (no hit counts): the fewest inputs that reach the same code.
    nice -n 19 "$build/fuzz/fuzz_$name" -merge=1 -use_counters=0 -rss_limit_mb=512 -timeout=10 "$smaller" "$corpus" \
      >"$build/logs/$name-minimise.log" 2>&1
    # Inputs that once found a fault stay, whatever they reach.
    cp "$corpus"/regression-* "$smaller"/ 2>/dev/null || true
    rm -f "$corpus"/*
    cp "$smaller"/* "$corpus"/
    echo "$name: $(ls "$corpus" | wc -l) files, $(du -sk --apparent-size "$corpus" | cut -f1) KB"
  done
  exit 0
fi

summary=()
failed=0
for name in "${names[@]}"; do
  corpus=fuzz/corpus/$name
  work=$build/corpus/$name
  artifacts=$build/artifacts/$name
  log=$build/logs/$name.log
  mkdir -p "$work" "$artifacts" "$(dirname "$log")" "$corpus"
  cp -n "$corpus"/* "$work"/ 2>/dev/null || true
  dict=fuzz/$name.dict
  [ "$name" = masterdata ] && dict=fuzz/csv.dict
  echo "== $name: $seconds s =="
  before=$(ls "$artifacts" | wc -l)
  set +e
  nice -n 19 "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=512 -timeout=10 \
    -dict="$dict" -artifact_prefix="$artifacts/" -print_final_stats=1 "$work" >"$log" 2>&1
  rc=$?
  set -e
  # New coverage into the committed corpus.
  nice -n 19 "$build/fuzz/fuzz_$name" -merge=1 -rss_limit_mb=512 -timeout=10 "$corpus" "$work" \
    >>"$build/logs/$name-merge.log" 2>&1 || true
  runs=$(grep -ho "stat::number_of_executed_units: *[0-9]*" "$log" | grep -o "[0-9]*$" | tail -n 1 || true)
  rss=$(grep -ho "stat::peak_rss_mb: *[0-9]*" "$log" | grep -o "[0-9]*$" | tail -n 1 || true)
  crashes=$(( $(ls "$artifacts" | wc -l) - before ))
  files=$(ls "$corpus" | wc -l)
  size=$(du -sk --apparent-size "$corpus" | cut -f1)
  line=$(printf '%-11s %10s runs  %5s s  peak %4s MB  corpus %4s files %5s KB  new crashes %s' \
    "$name" "${runs:-?}" "$seconds" "${rss:-?}" "$files" "$size" "$crashes")
  [ $rc -ne 0 ] && { line="$line  (exit $rc, see $log)"; failed=1; }
  echo "$line"
  summary+=("$line")
done
echo "== summary =="
printf '%s\n' "${summary[@]}"
exit $failed
