#!/usr/bin/env bash
# Installs what is needed, builds the daemon and runs it; arguments go to the daemon.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DLUMEN_BUILD_TESTS=OFF \
    -DLUMEN_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build" --target lumend -j"$(nproc)"
exec "$root/build/src/server/lumend" "$@"
