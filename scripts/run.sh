#!/usr/bin/env bash
# Builds the program alone (not the tests and benchmarks) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
# Said before the first build, which takes minutes; the program itself also
# says so when the display named cannot be opened.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Volarix Importer needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not set)." >&2
  exit 1
fi
bash scripts/build.sh volarix-importer
exec ./build/importer/volarix-importer "$@"
