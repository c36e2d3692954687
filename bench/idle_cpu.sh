#!/usr/bin/env bash
# CPU time that tenebryx.exe spends over a stretch with nothing to do, under Wine on a private
# virtual display. The engine starts in manual overlay mode (the start-up settings).
#   bench/idle_cpu.sh [EXE] [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:-$root/build/windows/tenebryx.exe}
seconds=${2:-60}

source "$root/scripts/lib/wine-session.sh"
trap wine_session_stop EXIT
wine_session_start "$root/build/windows/wineprefix"

work=$(mktemp -d)
cp "$exe" "$work/tenebryx.exe"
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
p0=$(ticks "$pid"); s0=$(ticks "${server:-self}")
sleep "$seconds"
p1=$(ticks "$pid"); s1=$(ticks "${server:-self}")
awk -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v hz="$hz" -v t="$seconds" 'BEGIN {
  printf "over %d s idle: tenebryx.exe %.2f s CPU, wineserver %.2f s CPU\n", t, p / hz, s / hz }'
rm -rf "$work"
