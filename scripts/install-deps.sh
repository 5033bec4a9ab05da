#!/usr/bin/env bash
# Installs the Debian packages needed to build, test and run lumen.
set -euo pipefail
packages=(
    build-essential cmake pkg-config git
    libhidapi-dev libusb-1.0-0-dev libboost-dev libboost-system-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev
    systemd udev dpkg-dev
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
