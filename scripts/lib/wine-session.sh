# Sourced by the scripts: a private virtual display with a compositing manager (layered
# windows are blended only when one runs) and a Wine prefix of our own.
#
#   wine_session_start PREFIX_DIR [WIDTHxHEIGHT]   sets DISPLAY, WINEPREFIX and friends
#   wine_session_stop                              ends what start began

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

_wine_session_pids=()

wine_session_start() {
  local prefix=$1 size=${2:-1920x1080}
  local display_fd_file
  display_fd_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -ac 3>"$display_fd_file" >/dev/null 2>&1 &
  _wine_session_pids+=($!)
  local waited=0
  while [[ ! -s "$display_fd_file" ]] && ((waited < 100)); do sleep 0.1; waited=$((waited + 1)); done
  if [[ ! -s "$display_fd_file" ]]; then
    echo "wine-session: Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$display_fd_file")"
  rm -f "$display_fd_file"

  xcompmgr >/dev/null 2>&1 &
  _wine_session_pids+=($!)

  export WINEPREFIX=$prefix
  if [[ ! -f "$WINEPREFIX/.tenebryx-ready" ]]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    # No window manager runs on the virtual display. Wine would hand windows that cover the
    # whole screen (our overlays) to one, and then wait up to 2 s on every hide for a window
    # manager that never answers.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
  fi
  wineserver -w 2>/dev/null || true
}

wine_session_stop() {
  [[ -n "${WINEPREFIX:-}" ]] && wineserver -k 2>/dev/null || true
  local pid
  for pid in "${_wine_session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  _wine_session_pids=()
}
