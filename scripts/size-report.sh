#!/usr/bin/env bash
# How many bytes of the board's 128 KB internal flash each image's own code takes,
# without the public board kit: the firmware's objects and our DSP kit are compiled
# for the Cortex-M7 with the board kit's flags, linked against newlib-nano with
# --gc-sections (the board kit's calls left unresolved, so none of it is counted),
# and the linker's map says what was kept of each object and which C library and
# libm functions came with them. Prints figures only; it fails only when the
# firmware does not compile or link.
#
# Usage: scripts/size-report.sh [OUTPUT_DIR]   (default build/size-report; the
#        objects and map files stay there)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/size-report}"
mkdir -p "$out"

# The board kit's C++ flags and default optimisation.
flags=(-mcpu=cortex-m7 -mthumb -mfpu=fpv5-d16 -mfloat-abi=hard -std=gnu++14
       -fno-exceptions -fno-rtti -fshort-enums -ffunction-sections -fdata-sections -O2
       -ffp-contract=off)
includes=(-I"$root/platform/daisy" -I"$root/platform/daisysp" -I"$root/code_base")

# Compiles the sources into a fresh $out/<image>/ in parallel, into the array
# `objects`; stops the script when one does not compile.
compile()
{
  local image="$1"; shift
  rm -rf "${out:?}/$image"
  mkdir -p "$out/$image"
  local pids=() src obj pid
  objects=()
  for src in "$@"; do
    obj="$out/$image/$(basename "${src%.cpp}").o"
    arm-none-eabi-g++ "${flags[@]}" "${includes[@]}" -c "$src" -o "$obj" &
    pids+=($!)
    objects+=("$obj")
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
}

# Links an image from main with the C runtime's start-up left out (the board kit
# brings its own), and writes its map.
link()
{
  local image="$1"; shift
  arm-none-eabi-g++ "${flags[@]}" --specs=nano.specs --specs=nosys.specs -nostartfiles \
    -Wl,-e,main -Wl,--gc-sections -Wl,--unresolved-symbols=ignore-all \
    -Wl,-Map="$out/$image.map" -o "$out/$image.elf" "$@" -lm
}

# Reads a map file: bytes kept in the flash per input object (code, constants and
# the initial values of .data), and internal RAM (.data and .bss outside the SDRAM).
report()
{
  local title="$1" map="$2" kit_v7="${3:-0}" kit_v8="${4:-0}"
  # The flash sections' total by the ELF itself, to show that the map was read whole.
  local elf_flash
  elf_flash="$(arm-none-eabi-size -A "${map%.map}.elf" | awk '
    $1 ~ /^\.(text|rodata|data|init_array|fini_array|preinit_array|ARM\.exidx|ARM\.extab|init|fini|eh_frame)$/ { n += $2 }
    END { print n + 0 }')"
  echo "== $title"
  awk -v kit_v7="$kit_v7" -v kit_v8="$kit_v8" -v elf_flash="$elf_flash" '
    BEGIN {
      flash[".text"]; flash[".rodata"]; flash[".data"]; flash[".init_array"]
      flash[".fini_array"]; flash[".preinit_array"]; flash[".ARM.exidx"]; flash[".ARM.extab"]
      flash[".init"]; flash[".fini"]; flash[".eh_frame"]
      ram[".data"]; ram[".bss"]
    }
    /^Linker script and memory map/ { on = 1; next }
    !on { next }
    # An output section starts in the first column.
    /^[^ ]/ { section = $1; pending = ""; next }
    # An input section: its name, then address, size and object, on one line or two.
    /^ [^ *]/ {
      if (NF >= 4 && $2 ~ /^0x/ && $3 ~ /^0x/) { add($1, $3, $4) }
      else if (NF == 1) { pending = $1 }
      next
    }
    /^ +0x/ && pending != "" && NF >= 3 && $2 ~ /^0x/ { add(pending, $2, $3); pending = ""; next }
    { pending = "" }

    function add(name, size, object,    bytes, group, member, lib) {
      bytes = strtonum_hex(size)
      if (bytes == 0) return
      # The SDRAM buffers and the settings record in the QSPI flash window take
      # neither internal flash nor internal RAM.
      if (name ~ /dsy_sdram/) { sdram += bytes; return }
      if (name ~ /dsy_qspi_bss/) return
      if (object ~ /\.a\(/) {
        lib = object; sub(/\(.*/, "", lib); sub(/.*\//, "", lib); sub(/_nano/, "", lib); sub(/\.a$/, "", lib)
        member = object; sub(/.*\(/, "", member); sub(/\)$/, "", member); sub(/^lib[a-z_+]*_a-/, "", member)
        group = lib
      } else {
        member = object; sub(/.*\//, "", member)
        group = (member ~ /^(main|ui|sm|test)\.o$/) ? "own" : "dsp"
      }
      if (section in flash) { fl[group] += bytes; fm[group SUBSEP member] += bytes }
      if (section in ram) { rm[group] += bytes }
    }
    function strtonum_hex(s,    n, i, c) {
      n = 0; s = tolower(s); sub(/^0x/, "", s)
      for (i = 1; i <= length(s); i++) { c = index("0123456789abcdef", substr(s, i, 1)) - 1; n = n * 16 + c }
      return n
    }
    # The members of a group, largest first; those under `least` bytes as one line.
    function members(group, indent, least,    k, parts, n, i, j, t, names, sizes, rest, restn) {
      n = 0
      for (k in fm) { split(k, parts, SUBSEP); if (parts[1] == group) { n++; names[n] = parts[2]; sizes[n] = fm[k] } }
      for (i = 2; i <= n; i++)
        for (j = i; j > 1 && sizes[j] > sizes[j - 1]; j--) {
          t = sizes[j]; sizes[j] = sizes[j - 1]; sizes[j - 1] = t
          t = names[j]; names[j] = names[j - 1]; names[j - 1] = t
        }
      for (i = 1; i <= n; i++)
        if (sizes[i] >= least) printf "%s%-28s %7d\n", indent, names[i], sizes[i]
        else { rest += sizes[i]; restn++ }
      if (restn > 0) printf "%s%-28s %7d\n", indent, "(" restn " smaller ones)", rest
    }
    function kib(bytes) { return sprintf("%.1f KiB", bytes / 1024) }
    END {
      print "flash, bytes kept (Cortex-M7, -O2, newlib-nano, --gc-sections):"
      members("own", "  ", 0)
      if (fl["dsp"] > 0) { printf "  %-28s %7d\n", "our DSP kit", fl["dsp"]; members("dsp", "    ", 0) }
      if (fl["libm"] > 0) { printf "  %-28s %7d\n", "libm", fl["libm"]; members("libm", "    ", 0) }
      own = fl["own"] + fl["dsp"] + fl["libm"]
      printf "  %-28s %7d  (%s)\n", "own part", own, kib(own)
      clib = 0
      for (g in fl) if (g != "own" && g != "dsp" && g != "libm") clib += fl[g]
      if (kit_v7 > 0) {
        printf "  estimated image with the public board kit and the C library, of 131072:\n"
        printf "    %-26s %7d  (%s free)\n", "v7.1.0", kit_v7 + own + clib, kib(131072 - kit_v7 - own - clib)
        printf "    %-26s %7d  (%s free)\n", "v8.1.0", kit_v8 + own + clib, kib(131072 - kit_v8 - own - clib)
      }
      printf "  C library, as far as this code calls it (the board kit needs much of it itself):"
      libs = 0
      for (g in fl) if (g != "own" && g != "dsp" && g != "libm") {
        if (libs++ == 0) printf "\n"
        printf "    %-26s %7d\n", g, fl[g]; members(g, "      ", 100)
      }
      if (libs == 0) printf " none\n"
      for (g in fl) counted += fl[g]
      printf "(the objects above account for %d of the %d flash bytes; the rest is alignment)\n", counted, elf_flash
      printf "internal RAM, .data and .bss outside the SDRAM: %d bytes; SDRAM: %d bytes\n", rm["own"] + rm["dsp"], sdram
    }
  ' "$map"
}

main_sources=("$root"/code_base/main.cpp "$root"/code_base/ui.cpp "$root"/code_base/sm.cpp
              "$root"/platform/daisysp/*.cpp)
compile main "${main_sources[@]}"
link main "${objects[@]}"
# What the board kit adds to the main image: its size when linked with each release
# (130928 bytes on v7.1.0; 3724 bytes over the 131072 on v8.1.0) less what this
# report counted at the time, the own part (41404 and 41446 bytes) and the C
# library (9048 bytes). The estimate holds as long as the firmware calls the same
# parts of the kit; a C library function that the kit calls as well is counted as
# the firmware's.
report "main firmware (code_base)" "$out/main.map" $((130928 - 41404 - 9048)) $((131072 + 3724 - 41446 - 9048))

compile bench "$root/code_test/code_test_dac/test.cpp"
link bench "${objects[@]}"
report "bench-test firmware (code_test/code_test_dac)" "$out/bench.map"
