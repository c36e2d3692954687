#!/usr/bin/env bash
# The Wine prefix of the DDC/CI tests, with the stand-in monitors in its system32.
#   ddc_prefix.sh setup PREFIX STANDIN_DIR
#   ddc_prefix.sh cleanup PREFIX
set -euo pipefail
action=$1
export WINEPREFIX=$2
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64

case $action in
  setup)
    standins=$3
    if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
      mkdir -p "$WINEPREFIX"
      wineboot -i >/dev/null 2>&1 || true
      wineserver -w
    fi
    # No window manager runs on the test display: without this Wine waits up to 2 s on every
    # hide of a window that covers the screen (the overlays) for one to answer.
    if ! grep -qs '"Managed"="N"' "$WINEPREFIX/user.reg"; then
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
      wineserver -w
    fi
    system32="$WINEPREFIX/drive_c/windows/system32"
    [[ -d "$system32" ]] || { echo "no system32 in $WINEPREFIX" >&2; exit 1; }
    cp -f "$standins/dxva2.dll" "$standins/nvapi64.dll" "$system32/"
    ;;
  cleanup)
    wineserver -k 2>/dev/null || true
    ;;
esac
