#!/usr/bin/env bash
# CPU time that tenebryx.exe spends over a stretch with nothing to do, under Wine on a private
# virtual display. The engine starts in manual overlay mode (the start-up settings), or as
# SETTINGS says; the X server's CPU is given too.
#   bench/idle_cpu.sh [EXE] [SECONDS]
# SETTINGS="auto_overlay=true"     the program's settings file (lines separated by spaces)
# MONITORS="1920x1080+0+0 1920x1080+1920+0"
#                                  monitors side by side (the tests' stand-in Xinerama library)
# DDC=1                            each monitor answers DDC/CI: the tests' stand-in dxva2.dll
#                                  (build/windows/standins) gives each display a monitor of its
#                                  own, in a prefix of its own, for instance to measure
#                                  SETTINGS="dim_mode=ddc_ci ddc_warning_acknowledged=true auto_ddc=true"
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:-$root/build/windows/tenebryx.exe}
seconds=${2:-60}

source "$root/scripts/lib/wine-session.sh"
trap wine_session_stop EXIT
# A stand-in dxva2.dll left in a prefix replaces Wine's: those with one are the benchmark's own.
ddc_suffix=${DDC:+-ddc}
if [[ -n ${MONITORS:-} ]]; then
  wine_session_start_monitors "$root/build/windows/wineprefix-bench-monitors$ddc_suffix" \
    "$root/build/windows/standins-xinerama-bench" "$MONITORS"
elif [[ -n ${DDC:-} ]]; then
  wine_session_start "$root/build/windows/wineprefix-bench-ddc"
else
  wine_session_start "$root/build/windows/wineprefix"
fi
if [[ -n ${DDC:-} ]]; then
  cp -f "$root/build/windows/standins/dxva2.dll" "$WINEPREFIX/drive_c/windows/system32/"
  state=$WINEPREFIX/drive_c/tenebryx-standin-monitors.txt
  : >"$state"
  rm -f "$state.log"
  display=0
  for _ in ${MONITORS:-1920x1080+0+0}; do
    display=$((display + 1))
    printf 'mc name=Bench%d brightness=50/100 contrast=50/100 display=%d\n' "$display" "$display" \
      >>"$state"
  done
fi
x_server=${_wine_session_pids[0]}

work=$(mktemp -d)
cp "$exe" "$work/tenebryx.exe"
if [[ -n ${SETTINGS:-} ]]; then tr ' ' '\n' <<<"$SETTINGS" >"$work/tenebryx_config.txt"; fi
wine "$work/tenebryx.exe" &
pid=$!
sleep 5  # start-up, then measure only the quiet stretch
# The wine server of this prefix (other prefixes may have their own).
server=
for candidate in $(pgrep wineserver); do
  if tr '\0' '\n' <"/proc/$candidate/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
    server=$candidate
  fi
done
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
p0=$(ticks "$pid"); s0=$(ticks "${server:-self}"); x0=$(ticks "$x_server")
sleep "$seconds"
p1=$(ticks "$pid"); s1=$(ticks "${server:-self}"); x1=$(ticks "$x_server")
awk -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v x=$((x1 - x0)) -v hz="$hz" -v t="$seconds" 'BEGIN {
  printf "over %d s idle: tenebryx.exe %.2f s CPU, wineserver %.2f s CPU, X server %.2f s CPU" \
         " (together %.2f %% of one core)\n", t, p / hz, s / hz, x / hz, 100 * (p + s + x) / hz / t }'
rm -rf "$work"
