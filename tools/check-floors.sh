#!/usr/bin/env bash
# tools/check-floors.sh [ROOT]: the project's folders depend one way. Every #include "..."
# of a source file and every library a CMakeLists.txt links must go from a folder to one
# the table below lets it reach, and no files may include each other in a circle (a header
# and its .cpp counting as one). Prints each fault as FILE:LINE: what, and exits 1 if
# there is any, 0 otherwise. ROOT defaults to the repository the script is in.
#   tools/check-floors.sh --self-test   shows that wrong includes and links are caught
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

# What each folder may include or link besides itself. The show, top to bottom:
# launcher → shell → direction → scenes → content → base, player → base, base → platform;
# data stands alone. The show sees only the platform's three top headers ("platform");
# inside platform/, each folder reaches only those below it.
show="shell direction scenes content player data base platform"
ports="platform/testhooks platform/rasterizer platform/win32 platform/d3d8 platform/winmm platform/screen platform/capture platform/web"
declare -A reach=(
  [platform/testhooks]=""
  [platform/rasterizer]=""
  [platform/win32]="platform/testhooks"
  [platform/d3d8]="platform/win32 platform/rasterizer platform/testhooks"
  [platform/winmm]="platform/win32 platform/testhooks"
  [platform/screen]="platform/win32 platform/d3d8"
  [platform/capture]="platform/win32 platform/d3d8 platform/winmm"
  [platform/web]="platform/win32 platform/d3d8 platform/winmm"
  [platform]="platform/win32 platform/d3d8 platform/winmm"
  [data]=""
  [base]="platform"
  [player]="base platform"
  [content]="base platform"
  [scenes]="content base platform"
  [direction]="scenes content player data base platform"
  [shell]="direction scenes content player data base platform"
  [platform/launcher]="$show $ports"
  [platform/weblauncher]="$show $ports"
  [tools]="$show $ports"
  [bench]="$show $ports platform/launcher tools"
  [tests]="$show $ports platform/launcher tools tests bench"
)

# Folders whose insides stay inside: the port layer reaches them through these headers
# alone (tests and benchmarks may look further in).
declare -A interface=(
  [platform/rasterizer]="platform/rasterizer/rasterizer.h platform/rasterizer/rasterframe.h"
)

# folderOf PATH: the folder a path belongs to for the table: platform's subfolders on their
# own, the platform's top headers as "platform", anything else by its first component.
folderOf() {
  case $1 in
    platform/*/*) local rest=${1#platform/}; echo "platform/${rest%%/*}" ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

# mayReach FROM TO
mayReach() {
  [ "$1" = "$2" ] && return 0
  local allowed=" ${reach[$1]-} "
  [[ $allowed == *" $2 "* ]]
}

selfTest() {
  local scratch
  scratch=$(mktemp -d /tmp/floors-check.XXXXXX)
  trap 'rm -rf "$scratch"' RETURN
  (cd "$here" && git ls-files -co --exclude-standard -- '*.h' '*.cpp' '*CMakeLists.txt' |
     while read -r f; do if [ -e "$f" ]; then echo "$f"; fi; done | xargs cp --parents -t "$scratch")
  "$0" "$scratch" >/dev/null || { echo "check-floors self-test: the tree as it is already fails" >&2; return 1; }
  echo '#include "shell/shell.h"' >>"$scratch/content/pixels.cpp"
  echo '#include "platform/win32/windowtable.h"' >>"$scratch/scenes/background.h"
  echo '#include "platform/capture/capture.h"' >>"$scratch/platform/d3d8/d3d8states.h"
  echo '#include "platform/rasterizer/rasterspan.h"' >>"$scratch/platform/d3d8/d3d8draw.cpp"
  echo 'target_link_libraries(player PUBLIC direction)' >>"$scratch/player/CMakeLists.txt"
  printf '#pragma once\n#include "base/maths.h"\n' >"$scratch/base/circle.h"
  echo '#include "base/circle.h"' >>"$scratch/base/maths.h"
  local out status=0
  out=$("$0" "$scratch") || status=$?
  local expected=(
    'content/pixels.cpp:[0-9]*: includes shell/shell.h'
    'scenes/background.h:[0-9]*: includes platform/win32/windowtable.h'
    'platform/d3d8/d3d8states.h:[0-9]*: includes platform/capture/capture.h'
    'platform/d3d8/d3d8draw.cpp:[0-9]*: includes platform/rasterizer/rasterspan.h (outside'
    'player/CMakeLists.txt:[0-9]*: links direction'
    'circle: base/circle -> base/maths -> base/circle'
  )
  local e missed=0
  for e in "${expected[@]}"; do
    grep -q "$e" <<<"$out" || { echo "check-floors self-test: not caught: $e" >&2; missed=1; }
  done
  [ $status -eq 1 ] || { echo "check-floors self-test: exit status $status, not 1" >&2; missed=1; }
  [ $missed -eq 0 ] && echo "check-floors self-test: all six faults caught"
  return $missed
}

if [ "${1-}" = "--self-test" ]; then selfTest; exit; fi
root=$(cd "${1:-$here}" && pwd)
cd "$root"
faults=0
fault() { echo "$1"; faults=$((faults + 1)); }

sources=$(find base content data direction player scenes shell platform tools tests bench \
  -type f \( -name '*.h' -o -name '*.cpp' \) ! -path 'tests/fuzz/corpus/*' 2>/dev/null | sort)

# Includes: FILE LINE TARGET for every project include.
includes=$(for f in $sources; do
  awk -v f="$f" 'match($0, /^[ \t]*#[ \t]*include[ \t]*"[^"]*"/) {
    t = substr($0, RSTART, RLENGTH); sub(/^[^"]*"/, "", t); sub(/"$/, "", t); print f, FNR, t }' "$f"
done)

while read -r file line target; do
  [ -n "$file" ] || continue
  from=$(folderOf "$file")
  to=$(folderOf "$target")
  [ -n "$to" ] || continue # a header beside the file or generated: not the project's tree
  if ! mayReach "$from" "$to"; then
    fault "$file:$line: includes $target ($from may not reach $to)"
  elif [ "$from" != "$to" ] && [ -n "${interface[$to]-}" ] && [ "$from" != tests ] && [ "$from" != bench ] &&
       [[ " ${interface[$to]} " != *" $target "* ]]; then
    fault "$file:$line: includes $target (outside $to, only ${interface[$to]})"
  fi
done <<<"$includes"

# Links: the libraries each folder's CMakeLists.txt names, by the folder that makes them.
declare -A targetFolder=([base]=base [content]=content [player]=player [scenes]=scenes
  [direction]=direction [shell]=shell [data]=data [datapack]=data [platform]=platform
  [launcher]=platform/launcher)
for p in $ports; do targetFolder[port_${p#platform/}]=$p; done
for list in $(find base content data direction player scenes shell platform -name CMakeLists.txt | sort); do
  from=$(folderOf "$list")
  if [ "$list" = platform/CMakeLists.txt ]; then from=platform; fi
  awk '/^[ \t]*(nyra_library|port_library|target_link_libraries)[ \t]*\(/ {
         line = $0; n = FNR
         while (line !~ /\)/ && (getline more) > 0) line = line " " more
         sub(/^[^(]*\(/, "", line); sub(/\).*$/, "", line)
         k = split(line, w, /[ \t]+/); first = 1
         for (i = 1; i <= k; ++i) { if (w[i] == "") continue; if (first) { first = 0; continue } print n, w[i] } }' "$list" |
  while read -r line name; do
    to=${targetFolder[$name]-}
    [ -n "$to" ] || continue # a keyword, an outside library or a variable
    mayReach "$from" "$to" || echo "$list:$line: links $name ($from may not reach $to)"
  done
done >"${TMPDIR:-/tmp}/floors-links.$$"
while read -r l; do fault "$l"; done <"${TMPDIR:-/tmp}/floors-links.$$"
rm -f "${TMPDIR:-/tmp}/floors-links.$$"

# Circles: a header and its .cpp are one unit; a unit reaches the units whose headers it
# includes. Depth-first search, each circle reported once from its first unit.
circles=$(while read -r file line target; do
  [ -n "$file" ] || continue
  [ -e "$target" ] || continue
  a=${file%.*}; b=${target%.*}
  if [ "$a" != "$b" ]; then echo "$a $b"; fi
done <<<"$includes" | sort -u | awk '
  function note(u) { if (!(u in state)) { state[u] = 0; order[++n] = u } }
  { edges[$1] = edges[$1] " " $2; note($1); note($2) }
  function visit(u,   list, k, i, v, j, path) {
    state[u] = 1; stack[++depth] = u
    k = split(edges[u], list, " ")
    for (i = 1; i <= k; ++i) {
      v = list[i]
      if (state[v] == 1) {
        path = ""
        for (j = 1; j <= depth; ++j) if (started || stack[j] == v) { started = 1; path = path stack[j] " -> " }
        started = 0
        print "circle: " path v
      } else if (state[v] == 0) visit(v)
    }
    state[u] = 2; --depth
  }
  END { for (i = 1; i <= n; ++i) if (state[order[i]] == 0) visit(order[i]) }')
while read -r c; do if [ -n "$c" ]; then fault "$c"; fi; done <<<"$circles"

if [ $faults -gt 0 ]; then
  echo "check-floors: $faults against the floors (see the table in tools/check-floors.sh)"
  exit 1
fi
echo "check-floors: every include and link goes down the floors, no circles"
