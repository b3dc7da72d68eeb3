#!/usr/bin/env bash
# The main job: installs the packages, builds, registers the control, seeds the shipped style set,
# takes a length off a corpus drawing through the control by script (the scale answered, the
# points clicked, the cell's stored text and quantity printed), then opens the host's demo window
# on the same workbook when there is a display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
drawing=$(realpath "${1:-"$root/../shared/corpus/pdf/qcad_flange_A3.pdf"}")
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/run" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVEX_TESTS=OFF -DZORVEX_BENCH=OFF >/dev/null
cmake --build "$root/build/run" --target Zorvex zorvex-host
host="$root/build/run/com_control/host/zorvex-host"
"$host" --register "$root/build/run/com_control/libZorvex.so"
public=${ZORVEX_PUBLIC_DIR:-"${XDG_DATA_HOME:-$HOME/.local/share}/Kelvane/Public"}
styles="$public/Kelvane/Zorvex/StyleSets.ini"
if [ -f "$root/share/StyleSets.ini" ] && [ ! -f "$styles" ]; then
  mkdir -p "$(dirname "$styles")"
  cp "$root/share/StyleSets.ini" "$styles"
fi

# The scripted takeoff: Sheet1!$C$5 scaled 1/8" = 1'-0" and a length of two legs clicked at
# drawing points. It runs without a screen; ZORVEX_HOST_TRACE=1 shows each window step.
book="${XDG_DATA_HOME:-$HOME/.local/share}/Kelvane/Zorvex/Demo.zxwb"
mkdir -p "$(dirname "$book")"
rm -f "$book"
script=$(mktemp)
cat >"$script" <<EOF
create
put ExcelVersion i:16
answer 1 "Style File"
invoke digitize_setVersion s:7.0.0 b:1
new-workbook "$book" "$drawing" 200
answer 1 "Set Scale"
choose cmbScale 1/8"
push btnOK
click-drawing 1000 1000
click-drawing 1400 1000
click-drawing 1400 1200
action actClose
measure Sheet1!\$C\$5 ContLen
invoke CellType
invoke CellScale
cell-text Sheet1!\$C\$5
EOF
QT_QPA_PLATFORM=offscreen "$host" --script "$script"
rm -f "$script"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$host" --demo "$drawing" "$book"
fi
echo "No display: the demo window on $book is not opened (run under a desktop, or xvfb-run)."
