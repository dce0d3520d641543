#!/usr/bin/env bash
# Fetches the public board kit (libDaisy) at a pinned release into kits/ and builds it
# with its own Makefile, so that `make` in code_base/ and code_test/code_test_dac/
# finds it where their LIBDAISY_DIR points by default. Optionally also the public DSP
# kit (DaisySP), for building the main image with DAISYSP_DIR. Needs git, make, the
# ARM toolchain and a network; nothing else in the repository calls it.
#
# Usage: scripts/fetch-kits.sh [--libdaisy v8.1.0|v7.1.0] [--daisysp [REF]]
#   --libdaisy v7.1.0  the older supported release, into kits/libDaisy-v7.1.0
#                      (then: make LIBDAISY_DIR=../kits/libDaisy-v7.1.0)
#   --daisysp [REF]    also the public DSP kit into kits/DaisySP, at REF (a tag or
#                      commit; default: its default branch)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kits="$root/kits"

libdaisy_url=https://github.com/electro-smith/libDaisy
daisysp_url=https://github.com/electro-smith/DaisySP

release=v8.1.0
daisysp=""
daisysp_ref=""
while [ $# -gt 0 ]; do
  case "$1" in
    --libdaisy) release="${2:?--libdaisy needs a release}"; shift 2 ;;
    --daisysp)
      daisysp=yes
      if [ $# -gt 1 ] && [ "${2#--}" = "$2" ]; then daisysp_ref="$2"; shift; fi
      shift ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "fetch-kits.sh: unknown argument: $1" >&2; exit 2 ;;
  esac
done

# The releases the firmware is built against, each with the commit its tag names, so
# a moved tag is noticed rather than built.
case "$release" in
  v8.1.0) commit=9498417add4a4c76bc10737d5e9f43750a4da639; dir="$kits/libDaisy" ;;
  v7.1.0) commit=15e1dd53368f23c4207ecc4b17ce1a529166fa5a; dir="$kits/libDaisy-v7.1.0" ;;
  *) echo "fetch-kits.sh: unsupported libDaisy release $release (v8.1.0 or v7.1.0)" >&2; exit 2 ;;
esac

jobs="$(nproc 2>/dev/null || echo 2)"
mkdir -p "$kits"

if [ -d "$dir/.git" ]; then
  have="$(git -C "$dir" rev-parse HEAD)"
  if [ "$have" != "$commit" ]; then
    echo "fetch-kits.sh: $dir holds $have, not $release ($commit); remove it to fetch again" >&2
    exit 1
  fi
  echo "libDaisy $release already in $dir"
else
  git -c advice.detachedHead=false clone --recurse-submodules --branch "$release" "$libdaisy_url" "$dir"
  have="$(git -C "$dir" rev-parse HEAD)"
  if [ "$have" != "$commit" ]; then
    echo "fetch-kits.sh: tag $release is $have, expected $commit; not building it" >&2
    exit 1
  fi
fi
make -C "$dir" -j "$jobs"

if [ -n "$daisysp" ]; then
  sp="$kits/DaisySP"
  if [ ! -d "$sp/.git" ]; then
    git clone --recurse-submodules "$daisysp_url" "$sp"
  fi
  if [ -n "$daisysp_ref" ]; then
    git -C "$sp" fetch --tags origin
    git -C "$sp" checkout "$daisysp_ref"
    git -C "$sp" submodule update --init --recursive
  fi
  make -C "$sp" -j "$jobs"
  # The reverb the main firmware uses is in the LGPL part, a library of its own.
  if [ -f "$sp/DaisySP-LGPL/Makefile" ] && [ -z "$(find "$sp" -name 'libdaisysp-lgpl.a' -print -quit)" ]; then
    make -C "$sp/DaisySP-LGPL" -j "$jobs"
  fi
  echo "DaisySP $(git -C "$sp" rev-parse --short HEAD) in $sp (make DAISYSP_DIR=../kits/DaisySP in code_base/)"
fi

echo "libDaisy $release built in $dir"
