#!/usr/bin/env bash
# Reliability stages: each fuzz target for a fixed time (any finding fails the run), and while
# they run, on other cores, the end-to-end sessions under valgrind. Expects the dev workflow to
# have built build/dev. FUZZ_SECONDS sets the time per target (60 by default).
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v clang++ >/dev/null 2>&1 || need+=(clang)
command -v llvm-symbolizer >/dev/null 2>&1 || need+=(llvm)
compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null \
    || need+=(libclang-rt-14-dev)
command -v valgrind >/dev/null 2>&1 || need+=(valgrind)
if [ ${#need[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${need[@]}"
fi

seconds=${FUZZ_SECONDS:-60}
targets=(data_file dialogue)

echo "== fuzz targets, ${seconds} s each"
cmake --preset fuzz
cmake --build --preset fuzz --target "${targets[@]/%/_fuzzer}"

# The targets run side by side, each on a copy of its seeds, so the repository's corpus stays
# as committed; a finding is written to build/fuzz/findings/.
mkdir -p build/fuzz/findings
pids=()
for target in "${targets[@]}"; do
    work=build/fuzz/corpus/$target
    rm -rf "$work" && mkdir -p "$work"
    cp fuzz/corpus/"$target"/* "$work"/
    build/fuzz/fuzz/"${target}"_fuzzer "$work" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix=build/fuzz/findings/"$target"- >build/fuzz/"$target".log 2>&1 &
    pids+=($!)
done
echo "== end-to-end sessions under valgrind, while the fuzz targets run"
# Each session is required: a script that has gone missing fails the stage instead of being
# passed over.
valgrind=(valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,possible)
sessions_failed=0
python3 tests/dialogue/e2e.py build/dev/depositors --runner "${valgrind[*]}" || sessions_failed=1
python3 tests/faults/hostile_text.py build/dev/depositors --runner "${valgrind[*]}" \
    || sessions_failed=1

failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' build/fuzz/"$target".log)
        echo "fuzz $target: $runs executions in ${seconds} s, no finding"
    else
        echo "fuzz $target: FINDING (build/fuzz/findings/):"
        tail -n 60 build/fuzz/"$target".log
        failed=1
    fi
done
if [ "$sessions_failed" -ne 0 ]; then
    echo "error: an end-to-end session failed under valgrind (above)" >&2
fi
[ "$failed" -eq 0 ] && [ "$sessions_failed" -eq 0 ]
