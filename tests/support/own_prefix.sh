#!/usr/bin/env bash
# A Wine prefix of a test's own (its wineserver keeps state, such as the display mode, that
# must not reach the other tests).
#   own_prefix.sh setup PREFIX
#   own_prefix.sh cleanup PREFIX
set -euo pipefail
action=$1
export WINEPREFIX=$2
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64

case $action in
  setup)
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
    ;;
  cleanup)
    # The display mode a test left behind goes with the wineserver.
    wineserver -k 2>/dev/null || true
    ;;
esac
