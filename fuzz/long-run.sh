#!/usr/bin/env bash
# A long fuzz run: one job per target, all at once (targets beyond the machine's cores share
# them), each for FUZZ_SECONDS (default 3600) on the corpus it grew before, seeded from
# fuzz/corpus/<target>. At the end: each target's inputs a second and total inputs, and any
# input that stopped a target (under build/fuzz/findings/).
#   fuzz/long-run.sh            every target
#   fuzz/long-run.sh dib wave   only these
# FUZZ_CPUS="2 3 4" pins the targets, in order, each to one of these processors (taskset), so
# that a figure is one core's and not whatever the scheduler left over.
set -euo pipefail
cd "$(dirname "$0")/.."
. fuzz/options.sh
seconds=${FUZZ_SECONDS:-3600}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for binary in build/fuzz/fuzz/*_fuzz; do
        targets+=("$(basename "$binary" _fuzz)")
    done
fi
mkdir -p build/fuzz/logs build/fuzz/findings
read -r -a cpus <<<"${FUZZ_CPUS:-}"
if [ ${#cpus[@]} -gt 0 ] && [ ${#cpus[@]} -lt ${#targets[@]} ]; then
    echo "FUZZ_CPUS names ${#cpus[@]} processors for ${#targets[@]} targets" >&2
    exit 2
fi
echo "load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
pids=()
index=0
for target in "${targets[@]}"; do
    pin=()
    [ ${#cpus[@]} -gt 0 ] && pin=(taskset -c "${cpus[$index]}")
    index=$((index + 1))
    # Absolute: a target may change its working directory (the DOS path one does).
    corpus=$PWD/build/fuzz/corpus/$target
    mkdir -p "$corpus"
    cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
    # shellcheck disable=SC2046 # the options are words
    "${pin[@]}" build/fuzz/fuzz/"${target}"_fuzz $(fuzz_options "$target") \
        -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$PWD/build/fuzz/findings/$target-" "$corpus" \
        >build/fuzz/logs/"$target".log 2>&1 &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

printf '%-16s %12s %16s %10s %10s %s\n' target inputs/s "total inputs" corpus "peak RSS" result
for target in "${targets[@]}"; do
    log=build/fuzz/logs/$target.log
    rate=$(awk '/stat::average_exec_per_sec/ {print $2}' "$log")
    total=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
    rss=$(awk '/stat::peak_rss_mb/ {print $2 " MB"}' "$log")
    files=$(find build/fuzz/corpus/"$target" -type f | wc -l)
    result=ok
    grep -q -E '^==[0-9]+==ERROR|deadly signal|Test unit written' "$log" && result="FOUND (see $log)"
    printf '%-16s %12s %16s %10s %10s %s\n' "$target" "${rate:-?}" "${total:-?}" "$files" \
        "${rss:-?}" "$result"
done
exit $status
