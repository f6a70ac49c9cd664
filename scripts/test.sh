#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test in parallel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug
ctest --preset debug -j "$(nproc)"
# Every fuzz target briefly, so that a regression in an input reader shows.
bash scripts/fuzz.sh 2000
