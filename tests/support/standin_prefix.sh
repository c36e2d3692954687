#!/usr/bin/env bash
# A Wine prefix of a test's own with stand-in DLLs of ours in its system32.
#   standin_prefix.sh setup PREFIX DLL...
#   standin_prefix.sh cleanup PREFIX
set -euo pipefail
action=$1
export WINEPREFIX=$2
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64

case $action in
  setup)
    shift 2
    if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
      mkdir -p "$WINEPREFIX"
      wineboot -i >/dev/null 2>&1 || true
      wineserver -w
    fi
    # No window manager runs on the test display: without this Wine waits up to 2 s on every
    # hide of a window that covers the screen for one to answer.
    if ! grep -qs '"Managed"="N"' "$WINEPREFIX/user.reg"; then
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
      wineserver -w
    fi
    system32="$WINEPREFIX/drive_c/windows/system32"
    [[ -d "$system32" ]] || { echo "no system32 in $WINEPREFIX" >&2; exit 1; }
    cp -f "$@" "$system32/"
    ;;
  cleanup)
    wineserver -k 2>/dev/null || true
    ;;
esac
