#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts the host on the
# embedded SQLite demo database. Without a display it writes screenshots into
# out/ instead. Extra arguments go to the host (see ./run.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
install_missing_packages

cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DGOODSBACK_TESTS=OFF >/dev/null
cmake --build build/run -j"$(nproc)" --target goodsback goodsback-cli goodsback-tour DllGoodsBackSet GoodsBackGallery

host=build/run/bin/goodsback
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: writing screenshots of the forms into out/ instead."
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    # A runtime folder for Qt for this run only, removed when the script ends.
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
  fi
  # The host hands --screenshot to goodsback-tour, built beside it.
  QT_QPA_PLATFORM=offscreen "$host" --demo --screenshot out "$@"
else
  exec "$host" --demo "$@"
fi
