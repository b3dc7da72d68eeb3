#!/usr/bin/env bash
# The main job after its build: registers the control, takes a length off a drawing through the
# control by script (the scale answered, the points clicked, the cell's stored text and quantity
# printed), then opens the host's demo window on the person's own workbook when there is a display.
# Registering and the scripted takeoff need no screen.
# Usage: main-job.sh HOST LIBRARY DRAWING
set -euo pipefail
host=$1
library=$2
drawing=$(realpath "$3")
"$host" --register "$library"

# The scripted takeoff works on a scratch workbook of its own: Sheet1!$C$5 scaled 1/8" = 1'-0" and
# a length of two legs clicked at drawing points. Its windows are drawn off screen;
# ZORVEX_HOST_TRACE=1 shows each window step.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cat >"$scratch/takeoff.txt" <<EOF
create
put ExcelVersion i:16
# Only a style file that the settings name but that is gone is warned about; the takeoff goes on.
answer 1 "Style File"
invoke digitize_setVersion s:7.0.0 b:1
new-workbook "$scratch/takeoff.zxwb" "$drawing" 200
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
QT_QPA_PLATFORM=offscreen "$host" --script "$scratch/takeoff.txt"

# The demo's workbook is the person's: what they measured stays. The scripted takeoff starts it
# only when there is none yet.
book="${XDG_DATA_HOME:-$HOME/.local/share}/Kelvane/Zorvex/Demo.zxwb"
if [ ! -e "$book" ]; then
  mkdir -p "$(dirname "$book")"
  cp "$scratch/takeoff.zxwb" "$book"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$host" --demo "$drawing" "$book"
else
  echo "No display: the demo window on $book is not opened (run under a desktop, or xvfb-run)."
fi
