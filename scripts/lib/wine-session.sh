# Sourced by the scripts: a private virtual display with a compositing manager (layered
# windows are blended only when one runs) and a Wine prefix of our own.
#
#   wine_session_start PREFIX_DIR [WIDTHxHEIGHT]   sets DISPLAY, WINEPREFIX and friends
#   wine_session_start_monitors PREFIX_DIR LIB_DIR "W1xH1+X1+Y1 W2xH2+X2+Y2 ..."
#                                                  the same with monitors side by side, through
#                                                  the tests' stand-in Xinerama library (built
#                                                  into LIB_DIR), on a screen just large enough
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

wine_session_start_monitors() {
  local prefix=$1 library_dir=$2 heads=$3 here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  mkdir -p "$library_dir"
  cc -O2 -shared -fPIC -Wl,-soname,libXinerama.so.1 -o "$library_dir/libXinerama.so.1" \
    "$here/tests/support/xinerama_standin.c"
  export LD_LIBRARY_PATH=$library_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
  export TENEBRYX_XINERAMA_HEADS=$library_dir/heads.txt
  tr ' ' '\n' <<<"$heads" >"$TENEBRYX_XINERAMA_HEADS"
  local size
  size=$(awk -F'[x+]' 'NF == 4 { if ($1 + $3 > w) w = $1 + $3; if ($2 + $4 > h) h = $2 + $4 }
                       END { print w "x" h }' "$TENEBRYX_XINERAMA_HEADS")
  wine_session_start "$prefix" "$size" || return 1
  # The monitors come from Xinerama, read when the prefix's wineserver starts.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f >/dev/null 2>&1 || true
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

wine_session_stop() {
  [[ -n "${WINEPREFIX:-}" ]] && wineserver -k 2>/dev/null || true
  local pid
  for pid in "${_wine_session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  _wine_session_pids=()
}
