#!/usr/bin/env bash
# Builds the libFuzzer targets (clang 14, AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs one target, or all of them one after the other, for SECONDS each.
#   scripts/fuzz.sh TARGET|all SECONDS
# Each target starts from its committed seeds in fuzz/corpus/TARGET; what it learns goes to
# build/fuzz/corpus/TARGET (not committed) and any crash input to build/fuzz/findings/.
# FUZZ_BUILD overrides the build folder; FUZZ_JOBS the build's parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if (($# != 2)); then
    echo "usage: $0 TARGET|all SECONDS" >&2
    exit 2
fi
target=$1
seconds=$2
build=${FUZZ_BUILD:-$root/build/fuzz}

cmake -S "$root/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
if [[ $target == all ]]; then
    mapfile -t targets <"$build/targets.txt"
else
    targets=("$target")
fi
cmake --build "$build" -j"${FUZZ_JOBS:-$(nproc)}" --target "${targets[@]}"

# Sanitizer reports stop the run at the first error; the target's own standard streams are
# closed (-close_fd_mask=3) so that the daemon's messages do not drown libFuzzer's.
# fuzz/TARGET.options holds extra libFuzzer flags of one target: the interpreter keeps every
# widget created until the process ends, as the daemon does, so a leak check after each input
# would only rescan that ever-growing heap.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
mkdir -p "$build/findings"
status=0
for t in "${targets[@]}"; do
    corpus=$build/corpus/$t
    mkdir -p "$corpus"
    options=()
    [[ -f $root/fuzz/$t.options ]] && read -ra options <"$root/fuzz/$t.options"
    echo "== $t: ${seconds}s"
    if ! "$build/$t" "${options[@]}" -max_total_time="$seconds" -close_fd_mask=3 -print_final_stats=1 \
        -rss_limit_mb=4096 -artifact_prefix="$build/findings/$t-" \
        "$corpus" "$root/fuzz/corpus/$t" >"$build/$t.log" 2>&1; then
        status=1
        echo "!! $t found a fault; see $build/$t.log and $build/findings/" >&2
        tail -n 40 "$build/$t.log" >&2
    fi
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$build/$t.log" || true
done
exit $status
