#!/usr/bin/env bash
# The build the main job ships: builds the host's tests in Release in the main job's own build
# folder (shared with run.sh, so the main job then builds nothing again), runs them, checks that
# the style set installs beside the control, then runs the main job as the README gives it and
# fails unless it printed a quantity. Without a display the demo window is not opened.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/run"
# A unity build compiles in about half the time; test-main-job.sh and run.sh configure this folder
# alike, so that neither undoes the other's configuration.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVEX_BENCH=OFF \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 -DZORVEX_TESTS=ON >/dev/null
# Every test program of the host (com_host_*_tests) and only what they need.
mapfile -t programs < <(ninja -C "$build" -t targets all | sed -n 's/^\(com_host[a-z_]*_tests\): .*/\1/p' | sort -u)
[ ${#programs[@]} -gt 0 ] || { echo "No host test program in $build." >&2; exit 1; }
cmake --build "$build" --target "${programs[@]}"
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
