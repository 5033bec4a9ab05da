#!/usr/bin/env bash
# The bars' udev rule parses without complaint and grants the lumen group and the seat's user
# both device nodes of a bar: udev.sh STAGE
set -uo pipefail
source "$(dirname "$0")/lib.sh"
stage=$1
rule=$stage/lib/udev/rules.d/70-lumen.rules
expect_file "$rule"

# Each node kind has a rule for the bar's IDs as sysfs spells them (lowercase hexadecimal);
# "26F3" would never match.
for kind in 'SUBSYSTEM=="usb", .*ATTR\{idVendor\}=="26f3", ATTR\{idProduct\}=="1000"' \
    'SUBSYSTEM=="hidraw", .*ATTRS\{idVendor\}=="26f3", ATTRS\{idProduct\}=="1000"'; do
    line=$(grep -E "^$kind" "$rule")
    if [ -z "$line" ]; then
        fail "no rule matches: $kind"
        continue
    fi
    for grant in 'GROUP="lumen"' 'TAG+="uaccess"' 'MODE="0660"'; do
        grep -qF "$grant" <<<"$line" || fail "rule lacks $grant: $line"
    done
done

# udev's own parser: in a private mount namespace the rule is put into /run/udev/rules.d, the
# group that the package creates is added to /etc/group, and udevadm test reads every rules file
# while it processes the loopback interface.
command -v udevadm >/dev/null || { finish; }
if ! unshare -m true 2>/dev/null; then
    echo "udev parser check skipped: no private mount namespace here"
    finish
fi
report=$(unshare -m sh -c '
    mount -t tmpfs lumen-rules /run && mkdir -p /run/udev/rules.d /run/lumen &&
    cp "$1" /run/udev/rules.d/ &&
    { cat /etc/group; echo "lumen:x:64999:"; } >/run/lumen/group &&
    mount --bind /run/lumen/group /etc/group &&
    udevadm test --action=add /sys/class/net/lo 2>&1' sh "$rule")
grep -qF "Reading rules file: /run/udev/rules.d/70-lumen.rules" <<<"$report" ||
    fail "udevadm did not read the rule: $(tail -5 <<<"$report")"
complaints=$(grep -E "^/run/udev/rules.d/70-lumen.rules:[0-9]+" <<<"$report")
[ -z "$complaints" ] || fail "udevadm complains: $complaints"

finish
