#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang, ASan + UBSan) and runs each
# for SECONDS (default 60) from its seed corpus and dictionary, all at once.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
# New inputs go to build/fuzz/corpus/<target>/ (the seeds in fuzz/corpus/ stay as
# they are); an input that breaks a target is kept as
# build/fuzz/artifacts/<target>-crash-... and the run fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_midi fuzz_smf fuzz_press_script fuzz_control_curve fuzz_patch_json
           fuzz_patch_image fuzz_flash_slot)
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

build="$root/build/fuzz"
mkdir -p "$build/artifacts"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  dict=()
  [ -f "fuzz/dict/$t.dict" ] && dict=(-dict="fuzz/dict/$t.dict")
  "$build/fuzz/$t" "$build/corpus/$t" "fuzz/corpus/$t" "${dict[@]}" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" >"$build/$t.log" 2>&1 &
  pids+=($!)
done

passed=0
failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    passed=$((passed + 1))
    echo "fuzz: $t: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/$t.log" | grep -o '[0-9]*$') runs, nothing found"
  else
    failed=$((failed + 1))
    echo "fuzz: $t FAILED; its log ($build/$t.log) ends:"
    tail -n 30 "$build/$t.log"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
