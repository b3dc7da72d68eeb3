#!/usr/bin/env bash
# Builds Zorvex in Release and runs every benchmark program (each beside its peer).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export QT_QPA_PLATFORM=offscreen
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVEX_TESTS=OFF >/dev/null
cmake --build "$root/build/release"
# Only the programs: the glob also meets the build's own bench_*_autogen folders.
for b in "$root"/build/release/bench/bench_* "$root"/build/release/bench/*/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
