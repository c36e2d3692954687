#!/usr/bin/env bash
# A Wine prefix of a test's own: its wineserver keeps state, such as the display mode, that must
# not reach the other tests, and stand-in DLLs of ours given here go into its system32 (copied
# again at every setup, so a rebuilt stand-in is always the one tested).
#   own_prefix.sh setup PREFIX [DLL...]
#   own_prefix.sh setup-running PREFIX   the same, and its wineserver is left running (below)
#   own_prefix.sh cleanup PREFIX
set -euo pipefail
action=$1
export WINEPREFIX=$2
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64

case $action in
  setup | setup-running)
    shift 2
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
    if (($# > 0)); then
      system32="$WINEPREFIX/drive_c/windows/system32"
      [[ -d "$system32" ]] || { echo "no system32 in $WINEPREFIX" >&2; exit 1; }
      cp -f "$@" "$system32/"
    fi
    # The prefix's wineserver and its system processes (services, devices) start here, for the
    # tests' whole run, their output going nowhere. Started by a test instead, they hold that
    # test's output open after it ends; a wineserver that then crashed (seen once, at the end of
    # a test in a virtual desktop whose size it had changed) left them holding it, and CTest
    # waited for the test's end until its time-out though it had passed.
    if [[ $action == setup-running ]]; then
      wineserver -p </dev/null >/dev/null 2>&1
      wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    fi
    ;;
  cleanup)
    # The display mode a test left behind goes with the wineserver.
    wineserver -k 2>/dev/null || true
    ;;
esac
