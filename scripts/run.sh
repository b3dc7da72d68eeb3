#!/usr/bin/env bash
# The main job: installs the packages, builds, registers the control, seeds the shipped style set
# and opens the host's demo on a corpus drawing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
drawing=${1:-"$root/../shared/corpus/pdf/qcad_flange_A3.pdf"}
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/run" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVEX_TESTS=OFF -DZORVEX_BENCH=OFF >/dev/null
cmake --build "$root/build/run" --target Zorvex zorvex-host
"$root/build/run/com_control/host/zorvex-host" --register "$root/build/run/com_control/libZorvex.so"
public=${ZORVEX_PUBLIC_DIR:-"${XDG_DATA_HOME:-$HOME/.local/share}/Kelvane/Public"}
styles="$public/Kelvane/Zorvex/StyleSets.ini"
if [ -f "$root/share/StyleSets.ini" ] && [ ! -f "$styles" ]; then
  mkdir -p "$(dirname "$styles")"
  cp "$root/share/StyleSets.ini" "$styles"
fi
exec "$root/build/run/com_control/host/zorvex-host" --demo "$drawing"
