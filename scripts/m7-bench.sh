#!/usr/bin/env bash
# Builds the Cortex-M7 benchmark image and runs it on QEMU's mps2-an500 model: the
# instructions per 48-frame audio block of the engine (defaults, every stage on, the
# worst case) and of single DSP modules. Usage: scripts/m7-bench.sh
# Needs gcc-arm-none-eabi, libnewlib-arm-none-eabi, libstdc++-arm-none-eabi-newlib and
# qemu-system-arm (scripts/packages.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset m7 >/dev/null
cmake --build --preset m7 -j "$(nproc)" --target bench_m7
# One instruction per nanosecond of virtual time, and no real-time sleeping: the
# counts are the same on every run and every machine. QEMU writes the image's console
# to its standard error; the report goes to standard output.
exec 2>&1
exec qemu-system-arm -M mps2-an500 -cpu cortex-m7 -nographic \
  -semihosting-config enable=on,target=native -icount shift=0,sleep=off \
  -kernel build/m7/images/bench_m7.elf
