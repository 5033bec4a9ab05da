#!/usr/bin/env bash
# Every installed file lands where a board and a developer look for it:
# layout.sh STAGE "PROGRAMS" "LIBRARIES" SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
stage=$1 source_dir=$4
read -ra programs <<<"$2"
read -ra libraries <<<"$3"

# Programs run from the staging folder: each finds every library it needs.
for program in "${programs[@]}"; do
    [ -x "$stage/bin/$program" ] || fail "missing program bin/$program"
    missing=$(ldd "$stage/bin/$program" 2>&1 | grep 'not found')
    [ -z "$missing" ] || fail "bin/$program cannot load: $missing"
done

# Libraries: the versioned file, its soname link and the development link; the headers of the
# public include folders, every one; pkg-config and CMake package files.
declare -A headers=([lumen-lib]=src/lumen-lib/include/lumen-lib [lumen-client]=src/libclient/include/lumen)
for library in "${libraries[@]}"; do
    [ -L "$stage/lib/lib$library.so" ] || fail "missing development link lib/lib$library.so"
    soname=$(objdump -p "$stage/lib/lib$library.so" 2>/dev/null | awk '/SONAME/ {print $2}')
    [ -n "$soname" ] && [ -e "$stage/lib/$soname" ] || fail "lib$library.so: soname '$soname' not installed"
    folder=${headers[$library]}
    for header in "$source_dir/$folder"/*.h; do
        expect_file "$stage/include/$(basename "$folder")/$(basename "$header")"
    done
    expect_file "$stage/lib/pkgconfig/$library.pc"
    expect_contains "$stage/lib/pkgconfig/$library.pc" "prefix=$stage"
done
if ((${#libraries[@]})); then
    for file in lumenConfig.cmake lumenConfigVersion.cmake lumenTargets.cmake; do
        expect_file "$stage/lib/cmake/lumen/$file"
    done
fi

# The service: the unit names the staged daemon and the staged settings file, which exist.
unit=$stage/lib/systemd/system/lumend.service
expect_file "$unit"
expect_file "$stage/lib/udev/rules.d/70-lumen.rules"
expect_file "$stage/etc/default/lumend"
expect_file "$stage/share/doc/lumen/README.md"
expect_contains "$unit" "ExecStart=$stage/bin/lumend -n "
expect_contains "$unit" "EnvironmentFile=-$stage/etc/default/lumend"

# Nothing installed still points into the source or build tree (the staging folder may lie
# inside them, so its own name is taken out first).
for file in "$stage"/etc/default/* "$stage"/lib/pkgconfig/* "$stage"/lib/systemd/system/* \
    "$stage"/lib/cmake/lumen/*; do
    [ -f "$file" ] || continue
    text=$(<"$file")
    text=${text//"$stage"/}
    [[ "$text" != *"$source_dir/"* ]] || fail "$file names the source tree"
done

finish
