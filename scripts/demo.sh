#!/usr/bin/env bash
# The demo: installs what the build needs, builds the simulator, and renders the
# built-in MIDI phrase through the real firmware after a press script has switched on
# the oscillators, envelope, filter, delay and reverb. Writes demo.wav and
# demo-display.txt here and prints the display transcript.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cd "$root"
cmake --preset default >/dev/null
cmake --build --preset default --target huxsim -j "$(nproc)"
cd - >/dev/null
"$root/build/default/sim/huxsim" render \
  --demo-midi --midi-start 8.5 \
  --script "$root/sim/demo/demo.press" \
  --stop-at 20 --output-from 8 \
  -o demo.wav --transcript demo-display.txt
cat demo-display.txt
echo "wrote demo.wav (and the display transcript above to demo-display.txt)"
