#!/usr/bin/env bash
# Lists every GoogleTest case of a built suite, one "Suite.Case" a line,
# sorted: the cases of every test program under BUILD_DIR/tests (each
# program's --gtest_list_tests). Two lists compare with diff or comm, e.g. to
# show that a change of the suite's layout lost no test.
#
#   scripts/list-test-cases.sh BUILD_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
[ -d "$1/tests" ] || { echo "$1/tests: no such folder (build the suite first)" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen
for program in "$1"/tests/*/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  # The programs' own files only (a program is linked beside its folders of hard links).
  [ "$(basename "$program")" = "$(basename "$(dirname "$program")")" ] || continue
  "$program" --gtest_list_tests 2>/dev/null | awk '
    /^[^ ]/ { suite = $1; next }
    /^  /   { print suite $1 }'
done | sort
