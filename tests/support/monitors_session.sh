#!/usr/bin/env bash
# Runs one test with several monitors side by side: on a virtual display of its own, wide enough
# for the heads of the stand-in Xinerama library (tests/support/xinerama_standin.c), in a Wine
# prefix whose X11 driver asks Xinerama (not XRandR) for the monitors. Wine keeps the monitors
# it found while the prefix's wineserver runs, so the wineserver is ended before the test (the
# heads are then read anew) and after it.
#   monitors_session.sh WINE PREFIX LIBRARY_DIR SIZE TEST_EXE [ARGS...]
# The test finds the heads file through TENEBRYX_XINERAMA_HEADS (a Linux path, which Wine shows
# under Z:); it starts with 1280x800+0+0 and 1024x768+1280+0 on a 2304x800 screen.
set -euo pipefail
wine=$1 prefix=$2 library_dir=$3 size=$4
shift 4

export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64
export WINEPREFIX=$prefix
export LD_LIBRARY_PATH=$library_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
export TENEBRYX_XINERAMA_HEADS=$prefix/xinerama-heads.txt

pids=()
finish() {
  wineserver -k 2>/dev/null || true
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap finish EXIT

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -ac 3>"$display_file" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $display_file ]] && break; sleep 0.1; done
[[ -s $display_file ]] || { echo "monitors_session: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"
rm -f "$display_file"
# Layered windows are blended only while a compositing manager runs.
xcompmgr >/dev/null 2>&1 &
pids+=($!)

mkdir -p "$prefix"
printf '1280x800+0+0\n1024x768+1280+0\n' >"$TENEBRYX_XINERAMA_HEADS"
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
if [[ ! -f $prefix/system.reg ]]; then
  wineboot -i >/dev/null 2>&1 || true
fi
# No window manager: without Managed=N Wine waits up to 2 s on every hide of a window that
# covers a screen. UseXRandR=N: the monitors come from Xinerama.
for value in Managed UseXRandR; do
  if ! grep -qs "\"$value\"=\"N\"" "$prefix/user.reg"; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v "$value" /d N /f >/dev/null 2>&1 || true
  fi
done
# The monitors are read when the wineserver starts again, for the test.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

status=0
"$wine" "$@" || status=$?
exit "$status"
