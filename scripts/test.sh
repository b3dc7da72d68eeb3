#!/usr/bin/env bash
# Builds Zorvex with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test, then builds
# the libFuzzer targets with clang and runs each briefly. Fails when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVEX_SANITIZE=ON >/dev/null
cmake --build "$root/build/test"
ctest --test-dir "$root/build/test" --output-on-failure -j "$jobs"

if [ "${ZORVEX_SKIP_FUZZ:-0}" != 1 ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZORVEX_FUZZ=ON >/dev/null
  cmake --build "$root/build/fuzz"
  ctest --test-dir "$root/build/fuzz" --output-on-failure -j "$jobs"
fi
