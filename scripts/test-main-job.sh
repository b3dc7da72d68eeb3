#!/usr/bin/env bash
# The build the main job ships: builds every target in Release in the main job's own build folder
# (shared with run.sh, so the main job then builds nothing again), runs the host's tests there,
# checks that the style set installs beside the control, then runs the main job as the README gives
# it and fails unless it printed a quantity. Without a display the demo window is not opened.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/run"
# Not a unity build: here every source, tests and benchmarks included, compiles on its own
# includes, which the unity builds of test.sh cannot show. run.sh configures this folder alike, so
# that neither undoes the other's configuration.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=OFF -DZORVEX_TESTS=ON \
  -DZORVEX_BENCH=ON -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -R '^Host[A-Za-z]*\.'

staged=$(mktemp -d)
trap 'rm -rf "$staged"' EXIT
cmake --install "$build" --prefix "$staged" >/dev/null
installed=$(find "$staged" -name libZorvex.so -printf '%h\n')
cmp "$root/share/StyleSets.ini" "$installed/StyleSets.ini"

# The main job on this machine, as the README gives it.
bash "$root/scripts/run.sh" | tee "$staged/main-job.txt"
grep -Eq 'measure Sheet1!\$C\$5 → 1 [0-9.]*[1-9]' "$staged/main-job.txt" \
  || { echo "The main job printed no quantity." >&2; exit 1; }
