#!/usr/bin/env bash
# Builds the program alone (not the tests and benchmarks) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh volarix-importer
exec ./build/importer/volarix-importer "$@"
