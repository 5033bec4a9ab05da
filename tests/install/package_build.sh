#!/usr/bin/env bash
# Builds the Debian package of the built tree into a fresh folder: package_build.sh BUILD_DIR DEB_DIR
set -euo pipefail
build=$1 out=$2
rm -rf "$out" && mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || {
    cat "$out/cpack.log" >&2
    exit 1
}
ls "$out"/*.deb
