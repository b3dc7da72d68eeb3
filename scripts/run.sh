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
# A unity build compiles in about half the time; test-main-job.sh and run.sh configure this folder
# alike, so that neither undoes the other's configuration.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVEX_BENCH=OFF \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 >/dev/null
cmake --build "$build" --target Zorvex zorvex-host convert Resizo Osmaro Updaro
# Their own folder, off the PATH: `convert` would hide ImageMagick's.
echo "The utilities convert, Resizo, Osmaro and Updaro are in $build/libexec/zorvex (each answers --help)."
bash "$root/scripts/main-job.sh" "$build/com_control/host/zorvex-host" "$build/com_control/libZorvex.so" "$drawing"
