#!/usr/bin/env bash
# Runs every performance measurement of lumen and prints one table with its targets:
#   scripts/bench.sh [SECONDS]
# SECONDS (default 3) is the length of each throughput run. Round trips and pipelined
# requests are measured against redis-server's PING on this machine in the same run, both
# driven by the same load program (bench/proof/load.cpp); redis-server is installed with
# apt-get when missing. The whole run takes about two minutes. Not part of the test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-3}
build=$root/build/bench
work=$(mktemp -d /tmp/lumen-bench.XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

if ! command -v redis-server >/dev/null; then
    echo "installing redis-server" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends redis-server >/dev/null
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUMEN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target lumend lumen-load lumen-usb-limit lumen-emulator >/dev/null
lumend=$build/src/server/lumend
load=$build/bench/proof/lumen-load
usb=$build/bench/proof/lumen-usb-limit

# Starts lumend with the given arguments; sets `pid` and `port` from its banner.
start_lumend() {
    local err=$work/lumend.$RANDOM
    "$lumend" -n "$@" 2>"$err" >/dev/null &
    pid=$!
    pids+=("$pid")
    for _ in $(seq 100); do
        port=$(sed -n 's/^listening on stdin and tcp \([0-9]*\) .*/\1/p' "$err")
        [[ -n $port ]] && return 0
        sleep 0.05
    done
    echo "lumend did not start: $(cat "$err")" >&2
    exit 1
}
stop() { kill "$1"; wait "$1" 2>/dev/null || true; }

# Sends lines to the daemon and waits for the reply of a final "devices".
send_lines() {
    exec 3<>"/dev/tcp/127.0.0.1/$1"
    printf '%s\n' "${@:2}" devices >&3
    local line
    while IFS= read -r -t 10 line <&3 && [[ -n $line ]]; do :; done
    exec 3<&-
}

# CPU time (ns) of every thread of a process.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { print s }'; }
rss_kib() { awk '/^VmRSS/ { print $2 }' /proc/"$1"/status; }
field() { sed -n "s/.*$2=\([0-9.]*\).*/\1/p" <<<"$1"; }

rows=()
row() { rows+=("$(printf '%s|%s|%s|%s|%s' "$@")"); }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# --- Round trips and pipelining: lumend (5 fake bars) against redis-server ---
start_lumend -f 5
lumend_pid=$pid lumend_port=$port
redis_port=$((20000 + RANDOM % 20000))
redis-server --port "$redis_port" --bind 127.0.0.1 --save '' --appendonly no \
    --daemonize no >"$work/redis.log" 2>&1 &
pids+=($!)
redis_pid=$!
for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$redis_port") 2>/dev/null && break
    sleep 0.05
done

for depth in 1 100; do
    mine=$("$load" -p "$lumend_port" -r 'devices\n' -e '\n\n' -d $depth -t "$seconds")
    theirs=$("$load" -p "$redis_port" -r 'PING\r\n' -e '\r\n' -d $depth -t "$seconds")
    a=$(field "$mine" units_per_s) b=$(field "$theirs" units_per_s)
    name=$([[ $depth == 1 ]] && echo "round trips/s, one connection" || echo "pipelined/s, 100 in flight")
    row "$name (devices vs PING)" "$a" "$b" "$(ratio "$a" "$b")" ">= 1.0 ratio"
done
stop "$redis_pid"

# wset lines on a Digit: 100 in flight, each unit 99 wset lines and a devices line.
send_lines "$lumend_port" "wcreate d Digit 0 0 0 0 0"
out=$("$load" -p "$lumend_port" -s 'wset d 8\n' -k 99 -r 'devices\n' -e '\n\n' -d 1 -t "$seconds")
row "wset lines/s on a Digit (5 bars each)" "$(field "$out" lines_per_s)" "" "" "reported"
stop "$lumend_pid"

# --- The USB limit: 1 ms per report each way, Digit over 5 emulated bars at frequency 0 ---
out=$("$usb" 1000 "$seconds")
a=$(field "$out" repaints_per_s) limit=$(field "$out" limit)
row "repaints/s at 1 ms per report" "$a" "$limit" "$(ratio "$a" "$limit")" ">= 0.95 of limit"
out=$(DISABLE_READ= "$usb" 1000 "$seconds")
a=$(field "$out" repaints_per_s) limit=$(field "$out" limit)
row "repaints/s, DISABLE_READ" "$a" "$limit" "$(ratio "$a" "$limit")" ">= 0.95 of limit"

# --- CPU: idle, then 4 Digits with a Wave at 30 Hz (fake mode) ---
start_lumend -f 5
sleep 1
before=$(cpu_ns "$pid")
sleep 10
idle_ms=$(awk -v a="$before" -v b="$(cpu_ns "$pid")" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')
row "idle CPU, ms in 10 s" "$idle_ms" "" "" "<= 10 ms"
stop "$pid"

start_lumend -f 20
send_lines "$port" "wcreate a Digit 0 0 0 0 0" "wcreate b Digit 5 0 0 0 0" \
    "wcreate c Digit 10 0 0 0 0" "wcreate e Digit 15 0 0 0 0" \
    "wanim a Wave 30 model=revRGB" "wanim b Wave 30 model=revR" \
    "wanim c Wave 30 model=revG" "wanim e Wave 30 model=revB"
sleep 1
before=$(cpu_ns "$pid")
sleep 10
busy=$(awk -v a="$before" -v b="$(cpu_ns "$pid")" 'BEGIN { printf "%.2f", (b - a) / 1e7 / 10 }')
row "CPU, 4 Digits with a Wave at 30 Hz, % of a core" "$busy" "" "" "<= 2 %"
stop "$pid"

# --- Memory: 100 widgets, then one million commands ---
start_lumend -f 5
lines=()
for i in $(seq 100); do lines+=("wcreate w$i Digit 0 0 0 0 0"); done
send_lines "$port" "${lines[@]}"
# One unit: 9 commands without reply and a devices line, 100 units in flight.
mix='wset w1 3\ncolor ff0000 255 0\nwset w50 7\ndump\ncolor 0f0 80 1 2\nwanim w2 Color 0 1 ff00ff\nwset w100 1\nwlist\nanims\n'
"$load" -p "$port" -s "$mix" -k 1 -r 'devices\n' -e '\n\n' -m 4 -d 100 -n 1000 >/dev/null
base=$(rss_kib "$pid")
row "resident size, 100 widgets (MiB)" "$(awk -v k="$base" 'BEGIN { printf "%.2f", k / 1024 }')" "" "" "<= 8 MiB"
"$load" -p "$port" -s "$mix" -k 1 -r 'devices\n' -e '\n\n' -m 4 -d 100 -n 100000 >/dev/null
after=$(rss_kib "$pid")
row "growth over 1,000,000 commands (MiB)" "$(awk -v a="$base" -v b="$after" 'BEGIN { printf "%.2f", (b - a) / 1024 }')" "" "" "<= 1 MiB"
stop "$pid"

# --- The table ---
printf '\n| %-48s | %12s | %12s | %6s | %-16s |\n' "Measure" "lumend" "reference" "ratio" "target"
printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..50})" "$(printf -- '-%.0s' {1..14})" \
    "$(printf -- '-%.0s' {1..14})" "$(printf -- '-%.0s' {1..8})" "$(printf -- '-%.0s' {1..18})"
for r in "${rows[@]}"; do
    IFS='|' read -r name a b c target <<<"$r"
    printf '| %-48s | %12s | %12s | %6s | %-16s |\n' "$name" "$a" "$b" "$c" "$target"
done
