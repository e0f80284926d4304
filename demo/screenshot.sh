#!/usr/bin/env bash
# Takes a picture of NumbrelDemo after it has evaluated the complex sample: starts the program
# under Xvfb with a small window manager, presses 复杂例子 and 开始计算 as a user would, closes the
# control's error message boxes, and saves the window with its frame as a PNG.
#
# Usage: demo/screenshot.sh [BUILD_BIN_FOLDER] [OUTPUT_PNG]
#        (defaults: build/release/bin and docs/screenshot.png, from the repository's root)
# Needs the Debian packages xvfb, jwm, xdotool and imagemagick (tools/install-deps).
set -euo pipefail

cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/release/bin}")
out=$(realpath -m "${2:-docs/screenshot.png}")
[ -x "$bin/NumbrelDemo" ] || { echo "no NumbrelDemo in $bin" >&2; exit 2; }
mkdir -p "$(dirname "$out")"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own, a window manager for the frame, and a class registry of its own so that
# the demo registers its control file on this first start.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export NUMBREL_REGISTRY="$work/registry"
export QT_QPA_PLATFORM=xcb
jwm >/dev/null 2>&1 &
pids+=($!)
sleep 1

"$bin/NumbrelDemo" >/dev/null 2>&1 &
pids+=($!)
window=$(xdotool search --sync --onlyvisible --name '^Numbrel 范例程式$' | head -n 1)
sleep 1

# Presses the button whose centre lies at the given twips of the client area.
press() {
  xdotool mousemove --window "$window" $(($1 / 15)) $(($2 / 15)) click 1
  sleep 0.5
}

# Closes every message box of the control until none has opened for a while.
close_message_boxes() {
  local quiet=0
  while [ "$quiet" -lt 6 ]; do
    box=$(xdotool search --onlyvisible --name '发现错误' 2>/dev/null | head -n 1 || true)
    if [ -n "$box" ]; then
      xdotool windowactivate --sync "$box" key --clearmodifiers Return
      quiet=0
    else
      quiet=$((quiet + 1))
    fi
    sleep 0.3
  done
}

press $((6240 + 1335 / 2)) $((1440 + 375 / 2))   # Command7: 复杂例子
press $((6240 + 1335 / 2)) $((360 + 375 / 2))    # Command1: 开始计算
close_message_boxes

import -window "$window" -frame "$out"
echo "saved $out"
