#!/usr/bin/env bash
# The cost of the automatic modes under Wine at 1920 x 1080 (or on the monitors MONITORS names),
# side by side for one or more builds of tenebryx.exe, in one run on one private display:
# - CPU (% of one core) of the program, of the X server and of wineserver, and the program's
#   wake-ups per second (context switches of all its threads), on a still picture and on a
#   picture that changes at every frame, in: the start-up mode (manual overlay), the automatic
#   overlay, automatic DDC/CI (a stand-in monitor) and the blue-light filter (at 50 %) with the
#   automatic overlay; the pictures alone are measured too, for the X server's own share;
# - the reaction time of the automatic overlay from a change on the screen (the whole screen, a
#   300 x 300 window, a band of 40 rows across) to its new alpha;
#   with several monitors, from a change on monitor 2 (all of it, a 300 x 300 window) to the new
#   alpha of its overlay, and from one over all of monitor 1 to its own, while the overlay of
#   every monitor not changed must keep its alpha (the picture that moves moves on monitor 2);
# - resident and private memory, in the start-up mode and in the automatic overlay, against the
#   smallest Win32 program with one window.
#
#   bench/automatic_modes.sh [-s SECONDS] [-t TRIALS] [NAME=EXE ...]
#
# Without NAME=EXE it measures the tenebryx.exe it builds. SECONDS (default 20) is the length
# of each CPU figure, after 5 s of settling; TRIALS (default 10) the changes per reaction case.
# When a reaction run does not settle (or, on several monitors, another monitor's overlay moves),
# it gives no figures and the benchmark ends with status 1 after the rest.
#
# MONITORS="1280x800+0+0 1024x768+1280+0"
#     monitors side by side (the tests' stand-in Xinerama library), on a screen just large
#     enough for them, in prefixes of their own; in automatic DDC/CI each has a stand-in monitor
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=20
trials=10
while getopts "s:t:" option; do
  case $option in
    s) seconds=$OPTARG ;;
    t) trials=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))

build=$root/build/bench-automatic  # with the test support, which the driver uses
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTENEBRYX_BENCH=ON \
  -DTENEBRYX_TESTS=ON -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j2 --target tenebryx automatic_modes_bench minimal_window standin_dxva2 \
  standin_nvapi >/dev/null

names=()
exes=()
if (($# == 0)); then set -- "this=$build/tenebryx.exe"; fi
for pair in "$@"; do
  names+=("${pair%%=*}")
  exes+=("$(realpath "${pair#*=}")")
done
driver=$build/automatic_modes_bench.exe

source "$root/scripts/lib/wine-session.sh"
work=$(mktemp -d)
read -ra heads <<<"${MONITORS:-}"
if ((${#heads[@]})); then
  plain=$build/wineprefix-bench-monitors
else
  plain=$build/wineprefix-bench
fi
ddc=$plain-ddc
cleanup() {
  jobs -p | xargs -r kill 2>/dev/null || true
  WINEPREFIX=$ddc wineserver -k 2>/dev/null || true
  wine_session_stop
  rm -rf "$work"
}
trap cleanup EXIT
if ((${#heads[@]})); then
  wine_session_start_monitors "$plain" "$build/standins-xinerama" "$MONITORS"
else
  wine_session_start "$plain" 1920x1080
fi
x_server=${_wine_session_pids[0]}
# Automatic DDC/CI needs a monitor that answers: a prefix of its own has the stand-in monitors
# in its system32 (in the other one they would add their own memory to every figure).
export WINEPREFIX=$ddc
if [[ ! -f "$ddc/system.reg" ]]; then
  wineboot -i >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
  # With several monitors Wine asks Xinerama for them (the stand-in the session put first).
  if ((${#heads[@]})); then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f >/dev/null 2>&1 || true
  fi
  wineserver -w
fi
cp -f "$build/standins/dxva2.dll" "$build/standins/nvapi64.dll" "$ddc/drive_c/windows/system32/"
if ((${#heads[@]})); then
  # A monitor of its own behind each display, as real displays have.
  for display in "${!heads[@]}"; do
    printf 'mc name=Bench%d brightness=50/100 contrast=50/100 display=%d\n' $((display + 1)) \
      $((display + 1))
  done >"$ddc/drive_c/tenebryx-standin-monitors.txt"
else
  printf 'mc name=Bench brightness=50/100 contrast=50/100\n' >"$ddc/drive_c/tenebryx-standin-monitors.txt"
fi
export WINEPREFIX=$plain
prefix_for() {  # the prefix a scenario runs in
  if [[ $1 == auto-ddc ]]; then echo "$ddc"; else echo "$plain"; fi
}

server_pid() {  # the wine server of this prefix
  local candidate
  for candidate in $(pgrep wineserver); do
    if tr '\0' '\n' 2>/dev/null <"/proc/$candidate/environ" | grep -qx "WINEPREFIX=$WINEPREFIX"; then
      echo "$candidate"
      return
    fi
  done
  echo self
}
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
switches() {  # voluntary and involuntary context switches of all threads of a process
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {sum += $2} END {print sum + 0}'
}
hz=$(getconf CLK_TCK)

start_program() {  # start_program EXE: a copy in a folder of its own; sets $program
  local dir
  dir=$(mktemp -d -p "$work")
  cp "$1" "$dir/"
  wine "$dir/$(basename "$1")" >/dev/null 2>&1 &
  program=$!
}
stop() {  # stop PID...
  local pid
  for pid in "$@"; do kill "$pid" 2>/dev/null || true; done
  for pid in "$@"; do wait "$pid" 2>/dev/null || true; done
}
# The monitor whose picture moves: the second when there are several, else the whole screen.
moving_on=
if ((${#heads[@]} > 1)); then moving_on=2; fi
show_picture() {  # show_picture still|moving: sets $picture once it is on the screen
  local fifo=$work/picture.$RANDOM
  mkfifo "$fifo"
  # shellcheck disable=SC2086
  wine "$driver" picture "$1" $moving_on >"$fifo" 2>/dev/null &
  picture=$!
  read -r -t 120 _ <"$fifo" || echo "  (the picture did not come up)"
  rm -f "$fifo"
}

# measure LABEL: the CPU of $program (none: "-"), the X server and wineserver over $seconds
measure() {
  local server p0 x0 s0 w0 p1 x1 s1 w1
  sleep 5
  server=$(server_pid)
  p0=0 w0=0
  if [[ -n $program ]]; then p0=$(ticks "$program"); w0=$(switches "$program"); fi
  x0=$(ticks "$x_server") s0=$(ticks "$server")
  sleep "$seconds"
  p1=0 w1=0
  if [[ -n $program ]]; then p1=$(ticks "$program"); w1=$(switches "$program"); fi
  x1=$(ticks "$x_server") s1=$(ticks "$server")
  awk -v label="$1" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v s=$((s1 - s0)) -v w=$((w1 - w0)) \
    -v hz="$hz" -v t="$seconds" -v alone="$([[ -n $program ]] && echo 0 || echo 1)" 'BEGIN {
    c = 100 / hz / t
    if (alone) printf "  %-44s %8s %8.2f %8.2f %8.2f %8s\n", label, "-", x * c, s * c, (x + s) * c, "-"
    else printf "  %-44s %8.2f %8.2f %8.2f %8.2f %8.1f\n", label, p * c, x * c, s * c, (p + x + s) * c, w / t }'
}

modes_of() {  # the driver's words for a scenario
  case $1 in
    manual) echo "" ;;
    auto-overlay) echo "auto-overlay" ;;
    auto-ddc) echo "auto-ddc" ;;
    warmth+auto-overlay) echo "warmth auto-overlay" ;;
  esac
}

if ((${#heads[@]})); then echo "monitors: ${heads[*]}"; fi
echo "CPU, % of one core over ${seconds} s; wake-ups of the program per second"
printf '  %-44s %8s %8s %8s %8s %8s\n' "" program "X server" wineserv total wake-ups
for kind in still moving; do
  if [[ $kind == moving && -n $moving_on ]]; then
    echo "$kind picture (on monitor $moving_on)"
  else
    echo "$kind picture"
  fi
  program=
  export WINEPREFIX=$plain
  show_picture "$kind"
  measure "the picture alone"
  stop "$picture"
  wineserver -w 2>/dev/null || true
  for scenario in manual auto-overlay auto-ddc warmth+auto-overlay; do
    export WINEPREFIX
    WINEPREFIX=$(prefix_for "$scenario")
    for i in "${!exes[@]}"; do
      # The picture first: a window shown later would stand above the overlays on the display.
      show_picture "$kind"
      start_program "${exes[$i]}"
      # shellcheck disable=SC2046
      wine "$driver" select $(modes_of "$scenario") >/dev/null 2>&1 || echo "  (${names[$i]}: could not select $scenario)"
      measure "${names[$i]}: $scenario"
      stop "$picture" "$program"
      wineserver -w 2>/dev/null || true
    done
  done
done

export WINEPREFIX=$plain
echo
echo "reaction of the automatic overlay to a change, from the change on the screen to the new alpha"
failed=0
for i in "${!exes[@]}"; do
  echo "  ${names[$i]}:"
  fifo=$work/react.$i
  mkfifo "$fifo"
  wine "$driver" react "$trials" >"$fifo" 2>/dev/null &
  reacting=$!
  exec 3<"$fifo"
  read -r -t 120 _ <&3 || true  # its grey picture is shown
  start_program "${exes[$i]}"
  wine "$driver" select auto-overlay >/dev/null 2>&1 || echo "    (could not select auto-overlay)"
  sed "s/^/    /" <&3
  exec 3<&-
  if ! wait "$reacting"; then
    echo "    (no figures)"
    failed=1
  fi
  stop "$program"
  wineserver -w 2>/dev/null || true
done

echo
echo "memory after 10 s: resident now / peak, private (MiB)"
memory() {  # memory LABEL: of $program
  awk -v label="$1" '
    FILENAME ~ /status$/ && /^VmRSS/ {rss = $2}
    FILENAME ~ /status$/ && /^VmHWM/ {hwm = $2}
    FILENAME ~ /smaps_rollup$/ && /^Private_(Clean|Dirty)/ {private += $2}
    END {printf "  %-44s %6.1f / %6.1f   %6.1f\n", label, rss / 1024, hwm / 1024, private / 1024}' \
    "/proc/$program/status" "/proc/$program/smaps_rollup"
}
start_program "$build/minimal_window.exe"
sleep 10
memory "minimal window"
stop "$program"
for i in "${!exes[@]}"; do
  for scenario in manual auto-overlay; do
    show_picture still
    start_program "${exes[$i]}"
    # shellcheck disable=SC2046
    wine "$driver" select $(modes_of "$scenario") >/dev/null 2>&1 || true
    sleep 10
    memory "${names[$i]}: $scenario"
    stop "$picture" "$program"
    wineserver -w 2>/dev/null || true
  done
done
exit "$failed"
