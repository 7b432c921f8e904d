#!/usr/bin/env bash
# tools/web-test.sh [--full]: the show's page in a real browser (Debian's chromium,
# headless, driven by puppeteer-core from npm). Builds the page (tools/web-build.sh) and
# the native show and xm2wav, records the native references, then runs
# tests/web/webtest.js: ?at= moments pixel for pixel against the native capture, the
# first seconds live (the heard position moves, frames are drawn, the samples handed to
# Web Audio equal xm2wav's), Escape and the end, play again, a page served without
# isolation, no console errors. ./test.sh runs this.
# --full also plays the whole show live and prints frames per second per state, and the
# page's size (about three minutes more); not part of ./test.sh.
# Screenshots land in build/web-shots/.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
ensurePackages "${webPackages[@]}" "${webTestPackages[@]}" "${showPackages[@]}"
full=0
if [ "${1-}" = "--full" ]; then full=1; fi

# Moments of the show: the title, the opening, the cube field, the sprite spiral and the
# terrain (the test checks that states 0, 2, 3 and 5 are among them).
moments=${NYRA_WEB_MOMENTS:-3,20.5,28.9,33.5,101.3}
last=${moments##*,}

tools/web-build.sh build/web
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j 2 --target nyra xm2wav

if [ ! -d tests/web/node_modules/puppeteer-core ]; then
  command -v npm >/dev/null || ensurePackages npm
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --silent)
fi

scratch=$(mktemp -d /tmp/nyra-web-test.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/frames"
# The native references: frames up to the last moment, and the song's first seconds.
build/bin/nyra --capture "$scratch/frames/" --seconds "$(awk -v s="$last" 'BEGIN { print s + 0.05 }')" 2>/dev/null
build/bin/xm2wav data/song.xm "$scratch/song.wav" --seconds 10 >/dev/null
# Only the frames compared are kept.
keep=$(node -e 'for (const s of process.argv[1].split(",")) { const ms = Math.floor(s * 1000 + 1e-6); let n = 0;
  while (Math.floor((n + 1) * 1000 / 60) <= ms) ++n; console.log("frame" + String(n).padStart(6, "0") + ".png"); }' "$moments")
find "$scratch/frames" -name 'frame*.png' | grep -vF "$keep" | xargs -r rm -f

extra=()
if [ $full -eq 1 ]; then extra=(--figures); fi
node tests/web/webtest.js --page build/web --frames "$scratch/frames" --wav "$scratch/song.wav" \
     --shots build/web-shots --moments "$moments" --live 10 "${extra[@]}"

if [ $full -eq 1 ]; then
  echo "the page's size (html + js + wasm), plain and gzipped (gzip -9):"
  total=0; totalGz=0
  for f in build/web/*; do
    plain=$(stat -c %s "$f"); packed=$(gzip -9c "$f" | wc -c)
    printf '  %-16s %8d %8d\n' "$(basename "$f")" "$plain" "$packed"
    total=$((total + plain)); totalGz=$((totalGz + packed))
  done
  printf '  %-16s %8d %8d\n' total "$total" "$totalGz"
fi
