#!/usr/bin/env bash
# tools/reference-frames.sh [BUILD_DIR] [PICTURES_DIR]: writes the reference frames anew:
# tests/scenes/referenceframes-640x480.txt and -320x200.txt (the pixel hashes the scene
# tests compare every timeline state's frame with), and each frame as a PNG in
# PICTURES_DIR (default BUILD_DIR/reference-frames) to look at. Run it only when a change
# is meant to change the pictures, look at them, and commit the files with the change.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
pictures=$(realpath -m "${2:-$build/reference-frames}")
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target test_scenes >/dev/null
mkdir -p "$pictures"
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy NYRA_WRITE_REFERENCE_FRAMES="$pictures" \
  "$build/bin/test_scenes" --gtest_filter='ReferenceFrames.*' >/dev/null
echo "reference-frames: wrote tests/scenes/referenceframes-*.txt and the pictures in $pictures"
