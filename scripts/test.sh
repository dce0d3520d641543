#!/usr/bin/env bash
# Builds and runs every test. Usage: scripts/test.sh [default|debug|sanitize]
# The default run also runs every fuzz target for a few seconds (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/install-deps.sh
jobs="$(nproc)"
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"
if [ "$preset" = default ]; then
  scripts/fuzz.sh "${HUX_FUZZ_SECONDS:-5}"
fi
