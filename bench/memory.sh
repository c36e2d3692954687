#!/usr/bin/env bash
# Memory of tenebryx.exe under Wine, shown and idle in its start-up mode, against the smallest
# Win32 program with one window, on a private virtual display. Two figures: the peak resident
# set, and the private memory (what the process alone holds, as Task Manager's private working
# set counts it). The resident set includes the X shared-memory surfaces that Wine gives each
# window once shown; our overlays cover the whole screen, so under Wine one weighs about 8 MiB
# at 1920 x 1080 (on Windows the compositor holds them, not the process). They are created
# hidden, and in the start-up mode none is shown. bench/automatic_modes.sh measures the
# automatic overlay too.
#   bench/memory.sh [SECONDS]
# Two variables set the stage:
#   SETTINGS="overlay_opacity=30"   the program's settings file (lines separated by spaces), for
#                                   instance to measure it with the overlay shown
#   MONITORS="1280x800+0+0 1024x768+1280+0"
#                                   monitors side by side, through the tests' stand-in Xinerama
#                                   library, on a screen just large enough for them
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
build=$root/build/bench-windows
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTENEBRYX_BENCH=ON \
  -DTENEBRYX_TESTS=OFF -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" --target tenebryx minimal_window >/dev/null

source "$root/scripts/lib/wine-session.sh"
trap wine_session_stop EXIT
if [[ -n ${MONITORS:-} ]]; then
  wine_session_start_monitors "$build/wineprefix-monitors" "$build/standins-xinerama" "$MONITORS"
else
  wine_session_start "$root/build/windows/wineprefix"
fi

measure() {  # measure EXE: runs it for a while and prints "peak-rss-KiB private-KiB"
  local work
  work=$(mktemp -d)
  cp "$1" "$work/"
  if [[ -n ${SETTINGS:-} ]]; then tr ' ' '\n' <<<"$SETTINGS" >"$work/tenebryx_config.txt"; fi
  wine "$work/$(basename "$1")" &
  local pid=$!
  sleep "$seconds"
  local peak private
  peak=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
  private=$(awk '/^Private_(Clean|Dirty)/ {sum += $2} END {print sum}' "/proc/$pid/smaps_rollup")
  echo "$peak $private"
  kill "$pid" 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$work"
}

read -r base_peak base_private < <(measure "$build/minimal_window.exe")
read -r our_peak our_private < <(measure "$build/tenebryx.exe")
awk -v bp="$base_peak" -v op="$our_peak" -v bv="$base_private" -v ov="$our_private" 'BEGIN {
  printf "peak resident set: minimal window %.1f MiB, tenebryx.exe %.1f MiB, difference %.1f MiB\n",
         bp / 1024, op / 1024, (op - bp) / 1024
  printf "private memory:    minimal window %.1f MiB, tenebryx.exe %.1f MiB, difference %.1f MiB\n",
         bv / 1024, ov / 1024, (ov - bv) / 1024 }'
