#!/usr/bin/env bash
# Installs the packages the build needs. On Debian and Ubuntu it installs
# scripts/packages.txt with apt, asking apt only when something is missing, so running
# it again costs nothing. Elsewhere it names the packages to install by hand and stops:
# the CMake build finds them by the usual means (pkg-config, find_package).
set -euo pipefail

# The same libraries under the names of other systems' package managers. Not tried
# on those systems; see the README.
fedora="cmake gcc-c++ make pkgconf-pkg-config gtest-devel gmock-devel google-benchmark-devel
libsndfile-devel libsamplerate-devel json-devel cli11-devel rtaudio-devel rtmidi-devel
pipewire-jack-audio-connection-kit-devel cairo-devel fftw-devel"
arch="cmake gcc make pkgconf gtest benchmark libsndfile libsamplerate nlohmann-json cli11
rtaudio rtmidi jack2 cairo fftw"
homebrew="cmake pkg-config googletest google-benchmark libsndfile libsamplerate nlohmann-json
cli11 rtaudio rtmidi jack cairo fftw"

by_hand() {
  echo "This script installs packages with apt on Debian and Ubuntu only. On $1, install:" >&2
  echo "  $2 $(echo $3)" >&2
  echo "then build with: cmake --preset default && cmake --build --preset default" >&2
  exit 1
}

system="$(uname -s)"
if [ "$system" = Darwin ]; then
  by_hand "macOS" "brew install" "$homebrew"
fi
id="" id_like=""
if [ -r /etc/os-release ]; then
  id="$(. /etc/os-release && echo "${ID:-}")"
  id_like="$(. /etc/os-release && echo "${ID_LIKE:-}")"
fi
case " $id $id_like " in
  *" debian "* | *" ubuntu "*) ;;
  *" fedora "* | *" rhel "*) by_hand "$id" "sudo dnf install" "$fedora" ;;
  *" arch "*) by_hand "$id" "sudo pacman -S --needed" "$arch" ;;
  *) by_hand "${id:-$system}" "the packages that provide" "the Debian packages in scripts/packages.txt" ;;
esac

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
