#!/usr/bin/env bash
# Builds and runs every test, then prints how much of the board's flash the firmware's
# own code takes (figures only). Usage: scripts/test.sh [default|debug|sanitize]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/install-deps.sh
jobs="$(nproc)"
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"
scripts/size-report.sh "build/$preset/size-report"
