#!/usr/bin/env bash
# Builds Zorvex with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test, checks that
# every source compiles on its own includes, then builds the libFuzzer targets with clang and runs
# each briefly. Fails when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Benchmarks are built and run in Release by bench.sh; the sanitizer build leaves them out.
# -g1 keeps the line tables sanitizer reports need and compiles a fifth faster; lld links the large
# test programs in a third of the time. A unity build compiles the Qt and sanitizer headers once per
# batch of sources instead of once per source: about half the compile time.
unity=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16)
cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVEX_SANITIZE=ON -DZORVEX_BENCH=OFF "${unity[@]}" \
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld >/dev/null
cmake --build "$root/build/test"
# The slowest tests first, so that none of them starts last on a machine with few cores.
costs="$root/build/test/Testing/Temporary/CTestCostData.txt"
[ -e "$costs" ] || install -D -m 644 "$root/tests/ctest_costs.txt" "$costs"
ctest --test-dir "$root/build/test" --output-on-failure -j "$jobs"

# The unity build above lets one source's includes serve the others of its batch.
if [ "${ZORVEX_SKIP_INCLUDE_CHECK:-0}" != 1 ]; then
  bash "$root/scripts/check-includes.sh"
fi

if [ "${ZORVEX_SKIP_FUZZ:-0}" != 1 ]; then
  # -O1 with line tables: quick to build, still fast enough to fuzz, stack traces with lines.
  CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${unity[@]}" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld \
    -DZORVEX_FUZZ=ON -DZORVEX_FUZZ_SECONDS="${ZORVEX_FUZZ_SECONDS:-10}" >/dev/null
  cmake --build "$root/build/fuzz" --target zorvex_fuzz_targets
  ctest --test-dir "$root/build/fuzz" --output-on-failure -j "$jobs"
fi
