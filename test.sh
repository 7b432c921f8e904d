#!/usr/bin/env bash
# Build and run every test: once optimised, once under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the threaded tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
ensurePackages "${showPackages[@]}" "${testPackages[@]}"

jobs=$(nproc 2>/dev/null || echo 2)
export SDL_AUDIODRIVER=dummy

# runSuite BUILD_DIR: configure with cmakeArgs, build everything, run every test.
runSuite() {
  local dir=$1
  cmake -S . -B "$dir" "${cmakeArgs[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs") | tee "$dir/ctest.log"
  passed=$((passed + $(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$dir/ctest.log")))
}
passed=0

echo "== floors: every include and link goes down the folders' floors =="
tools/check-floors.sh
tools/check-floors.sh --self-test # a wrong include, link or circle is caught
passed=$((passed + 2))

echo "== optimised build =="
cmakeArgs=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
runSuite build

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
cmakeArgs=(-DCMAKE_BUILD_TYPE=Debug -DNYRA_SANITIZE=address,undefined -DNYRA_BUILD_BENCH=OFF)
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 runSuite build/sanitize

echo "== ThreadSanitizer build (threaded tests) =="
cmakeArgs=(-DCMAKE_BUILD_TYPE=Debug -DNYRA_SANITIZE=thread -DNYRA_BUILD_BENCH=OFF)
cmake -S . -B build/tsan "${cmakeArgs[@]}" >/dev/null
cmake --build build/tsan -j "$jobs" --target test_threaded
TSAN_OPTIONS=halt_on_error=1 build/tsan/bin/test_threaded | tee build/tsan/gtest.log
passed=$((passed + $(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\./\1/p' build/tsan/gtest.log)))

echo "== Windows cross build (the show against the real Win32 and Direct3D 8 headers) =="
# bin/nyra.exe is the packed executable (tools/exepack), made from bin/nyra-unpacked.exe.
cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
      -DNYRA_BUILD_TESTS=OFF -DNYRA_BUILD_BENCH=OFF -DNYRA_EXEPACK="$PWD/build/bin/exepack" >/dev/null
cmake --build build/windows -j "$jobs" --target nyra-packed xminfo xm2wav
# The show must not need the C++ runtime's exception machinery: a guarded local static or
# a throwing new brings it in, and with it the demangler and printf (about 90 KB).
if x86_64-w64-mingw32-nm -u $(find build/windows -name '*.obj' -path '*/CMakeFiles/*' ! -path '*/tools/*') |
   grep -qE '__cxa_guard_acquire|__cxa_throw|__cxa_begin_catch'; then
  echo "test.sh: the Windows build of the show pulls in the C++ exception runtime:" >&2
  x86_64-w64-mingw32-nm -A -u $(find build/windows -name '*.obj' -path '*/CMakeFiles/*' ! -path '*/tools/*') |
    grep -E '__cxa_guard_acquire|__cxa_throw|__cxa_begin_catch' >&2
  exit 1
fi
# The packed exe unpacks (natively, by the stub's own decoder) to the linked one, and the
# packer's round trips on the Windows build's executables pass.
build/bin/exepack check build/windows/bin/nyra.exe build/windows/bin/nyra-unpacked.exe
NYRA_EXEPACK_REQUIRE_WINDOWS=1 build/bin/test_exepack --gtest_filter='ExepackWindowsBuild.*' | tee build/windows/exepack.log
passed=$((passed + $(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\./\1/p' build/windows/exepack.log)))
packedBytes=$(stat -c %s build/windows/bin/nyra.exe)
echo "nyra.exe: $packedBytes bytes, packed (nyra-unpacked.exe: $(stat -c %s build/windows/bin/nyra-unpacked.exe) bytes)"
if [ "$packedBytes" -gt 65536 ]; then
  echo "test.sh: nyra.exe is over 64 KiB (65,536 bytes)" >&2
  exit 1
fi

echo "== the show in a web browser (Emscripten build, Debian's chromium headless) =="
mkdir -p build/web-shots
tools/web-test.sh | tee build/web-shots/webtest.log
passed=$((passed + $(grep -c '^ok ' build/web-shots/webtest.log)))

echo "test.sh: $passed passed, 0 failed"
