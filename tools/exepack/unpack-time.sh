#!/usr/bin/env bash
# tools/exepack/unpack-time.sh [RUNS [WINDOWS_BUILD_DIR [LINUX_BUILD_DIR]]]
#
# How long the packed nyra.exe's stub takes under Wine: packs nyra-unpacked.exe with the
# timing stub (which prints the time from its entry to the image unpacked and checked, and
# to the imports bound, then exits) and runs it RUNS times (default 7) in a private Wine
# prefix. Prints each run and the median. Installs wine64 when missing and run as root.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
runs=${1:-7}
windowsBuild=$(realpath -m "${2:-build/windows}")
linuxBuild=$(realpath -m "${3:-build}")

source tools/packages.sh
ensurePackages g++-mingw-w64-x86-64-win32 wine64

cmake -S . -B "$linuxBuild" >/dev/null
cmake --build "$linuxBuild" -j 2 --target exepack-tool >/dev/null
cmake -S . -B "$windowsBuild" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
      -DNYRA_BUILD_TESTS=OFF -DNYRA_BUILD_BENCH=OFF -DNYRA_EXEPACK="$linuxBuild/bin/exepack" >/dev/null
cmake --build "$windowsBuild" -j 2 --target nyra-packed exepack-stub-timing-bin >/dev/null

work=$(mktemp -d /tmp/nyra-unpack-time.XXXXXX)
trap 'WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix HOME=$work WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
unpacked=$windowsBuild/bin/nyra-unpacked.exe
[ -f "$unpacked" ] || unpacked=$windowsBuild/bin/nyra.exe
"$linuxBuild/bin/exepack" pack "$unpacked" "$windowsBuild/tools/exepack/stub-timing.bin" "$work/nyra-timing.exe" >/dev/null
wineboot -i >/dev/null 2>&1
wine "$work/nyra-timing.exe" >/dev/null 2>&1 || true # the first run warms Wine's caches

for run in $(seq "$runs"); do
  wine "$work/nyra-timing.exe" 2>/dev/null | tr -d '\r' | tee -a "$work/times" | paste -sd ' ' | sed "s/^/run $run: /"
done
median() { sed -n "s/^$1 in \([0-9]*\) us/\1/p" "$work/times" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "median: unpacked in $(median unpacked) us, imports bound in $(median 'imports bound') us (from the stub's entry)"
