#!/usr/bin/env bash
# Where the engine's instructions go on the Cortex-M7: runs one engine case on QEMU
# with a log of every translated block it executes, and counts the instructions per
# block by function and by module. Usage: scripts/m7-profile.sh [CASE] [TOP]
# CASE: 0 power-on defaults, 1 every stage on, 2 the worst case (the default).
# The images build with debug information in build/m7-profile (the code is the same
# as the m7 preset's: -g changes no instruction), so inlined functions can be named.
set -euo pipefail
cd "$(dirname "$0")/.."
case_number="${1:-2}"
top="${2:-30}"
build=build/m7-profile
CFLAGS=-g CXXFLAGS=-g cmake --preset m7 -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target "profile_m7_${case_number}" >/dev/null
log="$build/profile_m7_${case_number}.log"
qemu-system-arm -M mps2-an500 -cpu cortex-m7 -nographic \
  -semihosting-config enable=on,target=native -icount shift=0,sleep=off \
  -d in_asm,exec,nochain -D "$log" -kernel "$build/images/profile_m7_${case_number}.elf" >/dev/null 2>&1
python3 scripts/m7_profile.py "$build/images/profile_m7_${case_number}.elf" "$log" "$top"
rm -f "$log"
