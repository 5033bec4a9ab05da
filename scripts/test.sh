#!/usr/bin/env bash
# Installs what is needed, builds everything with warnings as errors and runs the tests; then
#  - builds again under AddressSanitizer and UndefinedBehaviorSanitizer and runs every test,
#  - builds again under ThreadSanitizer and runs the concurrency tests,
#  - builds the fuzz targets with clang and runs each for a few seconds from its seeds.
# LUMEN_FUZZ_SECONDS sets the fuzz smoke length per target (default 5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh"

stage() { printf '\n=== %s (%s)\n' "$1" "$(date -u +%H:%M:%S)"; }

stage "build and test"
cmake -S "$root" -B "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMEN_WERROR=ON >/dev/null
cmake --build "$root/build/test" -j"$jobs"
ctest --test-dir "$root/build/test" --output-on-failure -j"$jobs"

# Sanitizer errors end the process at once (halt_on_error, no recovery from UBSan). The
# end-to-end tests preload the emulator, itself built with the sanitizers, into the daemon,
# which puts it ahead of the ASan runtime in the library list: the order check is off for that.
stage "AddressSanitizer + UndefinedBehaviorSanitizer"
# g++ 12's uninitialised-use analysis misfires on instrumented standard-library code
# (std::function inside std::regex): that warning alone is left out of this build.
asan_flags="-fno-sanitize-recover=all -Wno-maybe-uninitialized"
cmake -S "$root" -B "$root/build/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMEN_WERROR=ON \
    -DLUMEN_SANITIZE=address,undefined -DLUMEN_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS="$asan_flags" -DCMAKE_CXX_FLAGS="$asan_flags" >/dev/null
cmake --build "$root/build/asan" -j"$jobs"
ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:verify_asan_link_order=0" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    ctest --test-dir "$root/build/asan" --output-on-failure -j"$jobs"

stage "ThreadSanitizer"
cmake -S "$root" -B "$root/build/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMEN_WERROR=ON \
    -DLUMEN_SANITIZE=thread -DLUMEN_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build/tsan" -j"$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir "$root/build/tsan" --output-on-failure -L concurrency -j"$jobs"

stage "fuzz smoke"
FUZZ_BUILD="$root/build/fuzz-smoke" "$root/scripts/fuzz.sh" all "${LUMEN_FUZZ_SECONDS:-5}"
stage "done"
