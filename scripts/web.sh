#!/usr/bin/env bash
# The unit in a browser: builds the WebAssembly site (build/web/site) and serves it.
# Usage: scripts/web.sh [build|serve] [PORT]   (serve builds first; default port 8000)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Debian's emscripten finds its JavaScript dependencies there.
export NODE_PATH=/usr/share/nodejs
what="${1:-serve}"
if [ ! -f build/web/CMakeCache.txt ]; then
  emcmake cmake -S web -B build/web >/dev/null
fi
# em++ may leave a .wasm behind when it fails: the build's status is what counts.
cmake --build build/web -j "$(nproc)"
case "$what" in
  build) echo "built build/web/site" ;;
  serve) exec node web/serve.mjs build/web/site "${2:-8000}" ;;
  *) echo "usage: scripts/web.sh [build|serve] [PORT]" >&2; exit 2 ;;
esac
