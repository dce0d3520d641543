#!/usr/bin/env bash
# Builds and runs every test. Usage: scripts/test.sh [default|debug|sanitize]
# The Cortex-M7 images (the m7 preset) are built first when the cross toolchain is
# there, for the tests that run them on QEMU.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/install-deps.sh
jobs="$(nproc)"
if command -v arm-none-eabi-g++ >/dev/null && command -v qemu-system-arm >/dev/null; then
  cmake --preset m7 >/dev/null
  cmake --build --preset m7 -j "$jobs"
fi
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"

# The rest runs once, with the default preset: how much of the board's flash the
# firmware's own code takes (figures only), every fuzz target for a few seconds, and
# the unit in a browser (the WebAssembly build, then its tests in headless Chromium
# against the huxsim just built); the browser runs none of the sanitized or debug code.
if [ "$preset" = default ]; then
  scripts/size-report.sh "build/$preset/size-report"
  scripts/fuzz.sh "${HUX_FUZZ_SECONDS:-5}"
  scripts/web.sh build
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
  HUXSIM="$PWD/build/default/sim/huxsim" node --test web/tests/*.test.js
fi
