#!/usr/bin/env bash
# The package's maintainer scripts, run against stand-in system commands that log their calls,
# inside a private mount namespace whose /run shows a running systemd or udev or neither:
# maintainer_scripts.sh DEB_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
out=$1
unshare -m true 2>/dev/null || skip "no private mount namespace here"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -e "$out"/*.deb "$work/control" || { echo "no package in $out" >&2; exit 1; }
commands=(getent addgroup adduser udevadm deb-systemd-helper deb-systemd-invoke systemctl)

# run_case SCRIPT "ARGS" RUNNING ACCOUNT WAS_ENABLED "FAILING" "MISSING": runs one script with
# stand-ins on an otherwise empty PATH; prints the exit status, the calls are in $work/log.
# RUNNING names what /run shows (systemd, udev); ACCOUNT is present or absent; WAS_ENABLED is the
# status of deb-systemd-helper was-enabled; FAILING stand-ins exit 1, MISSING ones do not exist.
run_case() {
    local script=$1 args=$2 running=$3 account=$4 was_enabled=$5 failing=$6 missing=$7
    rm -rf "${work:?}/bin" && mkdir "$work/bin" && : >"$work/log"
    local command status
    for command in "${commands[@]}"; do
        [[ " $missing " == *" $command "* ]] && continue
        status=0
        [[ " $failing " == *" $command "* ]] && status=1
        case $command in
        getent) [ "$account" = present ] || status=2 ;;
        deb-systemd-helper) status="\$( [ \"\$2\" = was-enabled ] && echo $was_enabled || echo $status)" ;;
        esac
        printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit %s\n' "$command" "$work/log" "$status" \
            >"$work/bin/$command"
        chmod +x "$work/bin/$command"
    done
    unshare -m sh -c '
        mount -t tmpfs lumen-run /run || exit 99
        for what in $1; do
            case $what in
            systemd) mkdir -p /run/systemd/system ;;
            udev) mkdir -p /run/udev ;;
            esac
        done
        shift
        exec env -i PATH="$1" /bin/sh "$2" $3' sh "$running" "$work/bin" "$work/control/$script" "$args"
    echo $?
}

# One case per row, fields separated by "|":
# name | script | args | running | account | was-enabled | failing | missing | status |
# calls expected (";"-separated prefixes) | calls forbidden (prefixes)
cases=(
    "first install in a container|postinst|configure||absent|0|||0|addgroup --system --quiet lumen;adduser --system --quiet --ingroup lumen;deb-systemd-helper enable lumend.service|udevadm;systemctl;deb-systemd-invoke"
    "first install on a running board|postinst|configure|systemd udev|absent|0|||0|udevadm control --reload-rules;udevadm trigger --subsystem-match=usb --attr-match=idVendor=26f3;udevadm trigger --subsystem-match=hidraw;systemctl --system daemon-reload;deb-systemd-invoke start lumend.service|"
    "upgrade of a service the admin disabled|postinst|configure 0.1.0|systemd udev|present|1|||0|deb-systemd-helper update-state lumend.service;deb-systemd-invoke restart lumend.service|addgroup;adduser;deb-systemd-helper enable"
    "udev and systemd tools all failing|postinst|configure|systemd udev|present|0|udevadm systemctl deb-systemd-helper deb-systemd-invoke||0|udevadm control;deb-systemd-invoke start|"
    "no udev or systemd tools installed|postinst|configure|systemd udev|present|0||udevadm systemctl deb-systemd-helper deb-systemd-invoke|0||"
    "account creation failing|postinst|configure||absent|0|addgroup||1|addgroup|adduser"
    "removal stops the service|prerm|remove|systemd|present|0|||0|deb-systemd-invoke stop lumend.service|"
    "upgrade leaves the service to postinst|prerm|upgrade 0.2.0|systemd|present|0|||0||deb-systemd-invoke stop"
    "removal masks the vanished unit|postrm|remove|systemd udev|present|0|||0|systemctl --system daemon-reload;udevadm control --reload-rules;deb-systemd-helper mask lumend.service|deb-systemd-helper purge"
    "purge forgets the service|postrm|purge||present|0|||0|deb-systemd-helper purge lumend.service;deb-systemd-helper unmask lumend.service|systemctl"
)

for row in "${cases[@]}"; do
    IFS='|' read -r name script args running account was_enabled failing missing status expect forbid <<<"$row"
    got=$(run_case "$script" "$args" "$running" "$account" "$was_enabled" "$failing" "$missing")
    [ "$got" = "$status" ] || fail "$name: $script $args exited $got, expected $status"
    IFS=';' read -ra calls <<<"$expect"
    for call in "${calls[@]}"; do
        grep -q "^$call" "$work/log" || fail "$name: no call '$call' in: $(tr '\n' ';' <"$work/log")"
    done
    IFS=';' read -ra calls <<<"$forbid"
    for call in "${calls[@]}"; do
        grep -q "^$call" "$work/log" && fail "$name: unexpected call '$call'"
    done
done

finish
