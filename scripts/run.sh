#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the program (arguments are passed on).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVIRIDANE_TESTS=OFF -DVIRIDANE_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target viridane
exec build/release/viridane "$@"
