#!/usr/bin/env bash
# The main job: installs the packages, builds the control, the host and the four utility programs
# (Release), then registers the control, takes a length off a corpus drawing by script and prints
# the cell's stored text and quantity, and opens the host's demo window on the person's workbook
# when there is a display (scripts/main-job.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
drawing=$(realpath "${1:-"$root/../shared/corpus/pdf/qcad_flange_A3.pdf"}")
bash "$root/scripts/install-deps.sh"
build="$root/build/run"
# test-main-job.sh builds every target in this folder, configured alike, so that neither undoes the
# other's configuration; the main job itself builds only what it runs.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=OFF -DZORVEX_TESTS=ON -DZORVEX_BENCH=ON \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld >/dev/null
cmake --build "$build" --target Zorvex zorvex-host convert Resizo Osmaro Updaro
# Their own folder, off the PATH: `convert` would hide ImageMagick's.
echo "The utilities convert, Resizo, Osmaro and Updaro are in $build/libexec/zorvex (each answers --help)."
bash "$root/scripts/main-job.sh" "$build/com_control/host/zorvex-host" "$build/com_control/libZorvex.so" "$drawing"
