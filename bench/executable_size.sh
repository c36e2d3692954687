#!/usr/bin/env bash
# The size of the release executable (the one scripts/run and the packages are made of), and
# where it goes: its sections, then code and data by library of the program and of the
# run-time, and the largest objects, read from a link map of the same link.
#   bench/executable_size.sh [OBJECTS]     OBJECTS: how many of the largest objects (20)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
objects=${1:-20}
build=$root/build/release
cmake --preset windows-release >/dev/null
cmake --build --preset windows-release >/dev/null
exe=$build/tenebryx.exe
echo "tenebryx.exe: $(stat -c %s "$exe") bytes"
# Hexadecimal numbers ("0x1a2b" or "1a2b") in awk of any kind.
hex='function hex(t,  n, i) { sub(/^0x/, "", t); n = 0
  for (i = 1; i <= length(t); i++) n = n * 16 + index("0123456789abcdef", substr(t, i, 1)) - 1
  return n }'
x86_64-w64-mingw32-objdump -h "$exe" |
  awk "$hex"'/^ +[0-9]+ /{printf "  %-8s %7d bytes\n", $2, hex($3)}'

# The same link again, unstripped and with a map.
map=$(mktemp)
trap 'rm -f "$map" "$map.exe"' EXIT
link=$(cd "$build" && ninja -t commands tenebryx.exe | tail -1 | sed 's/^: && //; s/ && :$//')
link=${link/-o tenebryx.exe/-o $map.exe -Wl,-Map=$map}
(cd "$build" && eval "${link/ -s / }")

# Each input section of code or data the link kept: its size and the object it came from.
awk "$hex"'
  /^Linker script and memory map/ { on = 1; next }
  !on { next }
  # A section whose name is too long has its address and size on the next line.
  /^ \.(text|rdata|xdata|pdata|data)[^ ]*$/ { pending = 1; next }
  pending && /^ +0x/ { pending = 0; size = hex($2); from = $3 }
  /^ \.(text|rdata|xdata|pdata|data)[^ ]* +0x/ { size = hex($3); from = $4 }
  size > 0 {
    object = from; sub(/.*\//, "", object)
    library = object; sub(/\(.*/, "", library)
    by_library[library] += size; by_object[object] += size; size = 0
  }
  END {
    print "by library (code, tables and data, KiB):"
    for (l in by_library) printf "  %7.1f  %s\n", by_library[l] / 1024, l | "sort -rn"
    close("sort -rn")
    print "largest objects (KiB):"
    for (o in by_object) printf "  %7.1f  %s\n", by_object[o] / 1024, o | "sort -rn | head -'"$objects"'"
  }' "$map"
