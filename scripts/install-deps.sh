#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages the build needs (scripts/packages.txt). Asks apt
# only when something is missing, so running it again costs nothing.
set -euo pipefail

read -r -a packages <<< "$(tr '\n' ' ' < "$(dirname "$0")/packages.txt")"

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
