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
