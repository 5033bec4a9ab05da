#!/usr/bin/env bash
# The installed systemd unit passes systemd's own checks with no warning about it, and keeps the
# settings that the service depends on: unit.sh STAGE
set -uo pipefail
source "$(dirname "$0")/lib.sh"
stage=$1
unit=$stage/lib/systemd/system/lumend.service
command -v systemd-analyze >/dev/null || skip "systemd-analyze is not installed"

if ! report=$(systemd-analyze verify "$unit" 2>&1); then
    fail "systemd-analyze verify rejects the unit: $report"
fi
# verify exits 0 on warnings, such as an unknown or misspelt setting.
complaints=$(grep -F "lumend.service" <<<"$report")
[ -z "$complaints" ] || fail "systemd-analyze verify warns: $complaints"

# Settings checked because a slip in them still verifies: a service that runs as root, does not
# come back after a crash, or cannot open the bars.
while IFS= read -r setting; do
    expect_contains "$unit" "$setting"
done <<'SETTINGS'
User=lumen
Group=lumen
Restart=on-failure
NoNewPrivileges=yes
ProtectSystem=strict
PrivateTmp=yes
RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX AF_NETLINK
DeviceAllow=char-usb_device rw
SETTINGS
grep -q '^PrivateDevices=yes' "$unit" && fail "PrivateDevices hides the bars from the service"

finish
