#!/usr/bin/env bash
# How soon the overlays cover the screen again after a change of its size, under Wine: the
# program runs in Wine's virtual desktop, where the tests' helper (tests/support/
# screens_helper_exe.cpp) changes the size in turns between 1920x1080, 1024x768 and 1280x800
# and times each change from the call that makes it to the moment every overlay window lies
# over the whole new screen. Prints the median and the worst.
#   bench/screens.sh [CHANGES]
# Uses the Windows build with its tests (build/windows: tenebryx.exe, screens_helper.exe) and a
# prefix of its own, whose wineserver keeps the display mode and ends with the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
changes=${1:-20}
build=$root/build/windows
prefix=$build/wineprefix-screens-bench
cmake --build "$build" --target tenebryx screens_helper >/dev/null

source "$root/scripts/lib/wine-session.sh"
work=$(mktemp -d)
finish() {
  wineserver -k 2>/dev/null || true
  wine_session_stop
  rm -rf "$work"
}
trap finish EXIT
wine_session_start "$prefix"
bash "$root/tests/support/own_prefix.sh" setup "$prefix"

cp "$build/tenebryx.exe" "$build/screens_helper.exe" "$work/"
printf 'overlay_opacity=30\r\n' >"$work/tenebryx_config.txt"
desktop="TenebryxScreensBench$$"
in_desktop() { wine explorer "/desktop=$desktop,1280x800" "$@"; }
(cd "$work" && in_desktop tenebryx.exe --hidden >/dev/null 2>&1 &)

report() {  # report ARGS...: runs the helper in the desktop and prints what it wrote
  rm -f "$work/report.txt"
  (cd "$work" && in_desktop screens_helper.exe "$@" 'report.txt' >/dev/null 2>&1 &)
  for _ in $(seq 600); do
    [[ -f "$work/report.txt" ]] && { cat "$work/report.txt"; return; }
    sleep 0.1
  done
  echo "no report from the helper" >&2
  exit 1
}

# The program is up when its two overlay windows cover the first screen.
for _ in $(seq 120); do
  (($(report report | grep -c '^window .* 0 0 1280 800$') >= 2)) && break
  sleep 0.5
done

sizes=("1920 1080" "1024 768" "1280 800")
times=()
for ((i = 0; i < changes; i++)); do
  # shellcheck disable=SC2086
  ms=$(report change ${sizes[i % 3]} | tr -d '\r' | sed -n 's/^covered_after_ms=//p')
  if [[ -z $ms || $ms -lt 0 ]]; then
    echo "change $((i + 1)) to ${sizes[i % 3]}: the overlays did not cover the screen" >&2
    exit 1
  fi
  times+=("$ms")
done
printf '%s\n' "${times[@]}" | sort -n | awk -v n="$changes" '
  { t[NR] = $1 }
  END { m = n % 2 ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2
        printf "%d changes of the screen size: covered again after %s ms median, %s ms at most\n", n, m, t[n] }'
