#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite twice: once
# on an optimised build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
install_missing_packages

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  # A runtime folder for Qt for this run only, removed when the script ends.
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

echo "== build (release) =="
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$jobs"
echo "== tests (release) =="
(cd build/release && ctest --output-on-failure -j"$jobs")

echo "== build (address and undefined-behaviour sanitizers) =="
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DGOODSBACK_SANITIZE=ON >/dev/null
cmake --build build/sanitize -j"$jobs"
echo "== tests (sanitizers) =="
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build/sanitize && ctest --output-on-failure -j"$jobs")
echo "All tests passed."
