#!/usr/bin/env bash
# Installs what is needed, builds everything with warnings as errors and runs the tests;
# then builds again under ThreadSanitizer and runs the concurrency tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMEN_WERROR=ON >/dev/null
cmake --build "$root/build/test" -j"$jobs"
ctest --test-dir "$root/build/test" --output-on-failure -j"$jobs"

cmake -S "$root" -B "$root/build/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMEN_WERROR=ON \
    -DLUMEN_SANITIZE=thread -DLUMEN_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build/tsan" -j"$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir "$root/build/tsan" --output-on-failure -L concurrency -j"$jobs"
