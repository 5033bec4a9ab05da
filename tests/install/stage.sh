#!/usr/bin/env bash
# Installs the built tree into a fresh staging folder: stage.sh BUILD_DIR STAGE_DIR
set -euo pipefail
build=$1 stage=$2
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" >"$stage.log"
echo "installed into $stage"
