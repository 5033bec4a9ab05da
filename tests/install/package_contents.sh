#!/usr/bin/env bash
# The Debian package has the control fields, maintainer scripts and files that a board needs,
# with every path under /usr and /etc: package_contents.sh DEB_DIR VERSION "PROGRAMS" BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
out=$1 version=$2 build=$4
read -ra programs <<<"$3"
debs=("$out"/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one package in $out" >&2; exit 1; }
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = lumen ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', expected $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
# adduser for the postinst; the shared libraries found by dpkg-shlibdeps.
for dependency in adduser libhidapi-libusb0 libc6; do
    field Depends | grep -qE "(^|, )$dependency( |,|$)" || fail "Depends lacks $dependency: $(field Depends)"
done

# Files. dpkg-deb -c prints "./path"; symbolic links end in " -> target".
listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(
    ./etc/default/lumend
    ./usr/lib/systemd/system/lumend.service
    ./usr/lib/udev/rules.d/70-lumen.rules
    ./usr/lib/pkgconfig/lumen-lib.pc
    ./usr/lib/pkgconfig/lumen-client.pc
    ./usr/lib/cmake/lumen/lumenConfig.cmake
    ./usr/lib/liblumen-lib.so
    ./usr/lib/liblumen-client.so
    ./usr/include/lumen-lib/protocol.h
    ./usr/include/lumen/lumen.h
)
for program in "${programs[@]}"; do
    expected+=("./usr/bin/$program")
done
for path in "${expected[@]}"; do
    grep -qxF -- "$path" <<<"$listing" || fail "package lacks $path"
done
stray=$(grep -vE '^\./(usr|etc)(/|$)|^\./$' <<<"$listing")
[ -z "$stray" ] || fail "package installs outside /usr and /etc: $stray"

# Control archive: the settings file is a conffile, and the maintainer scripts are executable.
control=$(mktemp -d)
trap 'rm -rf "$control"' EXIT
dpkg-deb -e "$deb" "$control"
[ "$(cat "$control/conffiles" 2>/dev/null)" = /etc/default/lumend ] ||
    fail "conffiles is '$(cat "$control/conffiles" 2>/dev/null)', expected /etc/default/lumend"
for script in postinst prerm postrm; do
    [ -x "$control/$script" ] || fail "no executable $script"
    sh -n "$control/$script" || fail "$script is no valid sh script"
done

# Installed paths in the text files are the package's own, never the build machine's.
files=$control/files
dpkg-deb -x "$deb" "$files"
unit=$files/usr/lib/systemd/system/lumend.service
expect_contains "$unit" "ExecStart=/usr/bin/lumend -n "
expect_contains "$unit" "EnvironmentFile=-/etc/default/lumend"
expect_contains "$files/usr/lib/pkgconfig/lumen-lib.pc" "prefix=/usr"
leaks=$(grep -rlF -e "$build" -e "_CPack_Packages" "$files/etc" "$files/usr/lib" 2>/dev/null)
[ -z "$leaks" ] || fail "packaged files name the build machine's folders: $leaks"

finish
