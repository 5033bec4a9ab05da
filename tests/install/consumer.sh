#!/usr/bin/env bash
# A program outside the tree builds and runs against the staged install, once through
# find_package(lumen) and once through pkg-config: consumer.sh STAGE SOURCE WORK_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
stage=$1 source=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
[ -f "$stage/lib/cmake/lumen/lumenConfig.cmake" ] || skip "no CMake package was installed"

if cmake -S "$source" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$stage" >"$work/cmake.log" 2>&1 &&
    cmake --build "$work/cmake" >>"$work/cmake.log" 2>&1; then
    "$work/cmake/consumer" || fail "the find_package build does not run"
else
    fail "find_package(lumen) build failed:"
    cat "$work/cmake.log" >&2
fi

export PKG_CONFIG_PATH="$stage/lib/pkgconfig"
if flags=$(pkg-config --cflags --libs lumen-client lumen-lib) &&
    read -ra flags <<<"$flags" &&
    g++ -std=c++20 -o "$work/pc-consumer" "$source/main.cpp" "${flags[@]}" -Wl,-rpath,"$stage/lib" \
        2>"$work/pc.log"; then
    "$work/pc-consumer" || fail "the pkg-config build does not run"
else
    fail "pkg-config build failed:"
    cat "$work/pc.log" >&2
fi

finish
