#!/usr/bin/env bash
# tools/web-build.sh [OUT_DIR]: builds the show for the web with Emscripten and puts the
# page together in OUT_DIR (default build/web): index.html, nyra-page.js, nyra-audio.js,
# nyra.js, nyra.worker.js and nyra.wasm, a folder of static files for any web host that
# sends the cross-origin isolation headers (README, "In a web browser").
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
ensurePackages "${webPackages[@]}"
out=${1:-build/web}
export NODE_PATH=/usr/share/nodejs # Debian's emscripten finds acorn there
emcmake cmake -S . -B build/web-cmake -DCMAKE_BUILD_TYPE=Release \
        -DNYRA_BUILD_TESTS=OFF -DNYRA_BUILD_BENCH=OFF >/dev/null
cmake --build build/web-cmake -j 2 --target nyra
mkdir -p "$out"
cp build/web-cmake/bin/nyra.js build/web-cmake/bin/nyra.worker.js build/web-cmake/bin/nyra.wasm "$out"/
cp web/index.html web/nyra-page.js web/nyra-audio.js "$out"/
echo "web-build: the page is in $out"
