#!/usr/bin/env bash
# Format and static checks of the native program's sources (apps/desktop/native/src,
# tools, tests, bench and fuzz): clang-format must leave every file as it is, and clang-tidy (with
# apps/desktop/native/.clang-tidy, over the compile commands of a configured build)
# must find nothing beyond the findings already recorded in
# apps/desktop/native/tidy-baseline.txt (each kind of finding per file, with its
# count). Pass --record to rewrite that baseline after fixing some.
#   scripts/native-checks.sh [--record]      (build folder: TAMREL_BUILD_DIR or build/)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
native="$here/apps/desktop/native"
build=${TAMREL_BUILD_DIR:-$here/build}
baseline="$native/tidy-baseline.txt"
jobs=${TAMREL_CHECK_JOBS:-$(nproc)}

mapfile -t sources < <(cd "$native" && find src tools tests bench fuzz -name '*.cpp' -o -name '*.hpp' -o -name '*.c' | sort)

echo "clang-format: ${#sources[@]} files"
(cd "$native" && clang-format --dry-run --Werror "${sources[@]}")

[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: configure the build first" >&2; exit 1; }
mapfile -t units < <(printf '%s\n' "${sources[@]}" | grep '^src/.*\.cpp$')
echo "clang-tidy: ${#units[@]} files"
found=$(mktemp)
trap 'rm -f -- "$found"' EXIT
# One line per kind of finding in a file, with how often it occurs there (line
# numbers move with every edit, so they are left out of the comparison).
(cd "$native" && printf '%s\n' "${units[@]}" | xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null || true) |
  grep -E '^/.*: (warning|error): ' |
  sed -E "s#^$native/##; s#:[0-9]+:[0-9]+: (warning|error): # #" |
  sed -E 's/ \[([a-z0-9.-]+)(,-warnings-as-errors)?\]$/ [\1]/' |
  sort | uniq -c | sed -E 's/^ *([0-9]+) (.*)$/\2\t\1/' >"$found"

if [ "${1:-}" = --record ]; then
  cp "$found" "$baseline"
  echo "recorded $(wc -l <"$baseline") kinds of findings in $baseline"
  exit 0
fi
touch "$baseline"
new=$(awk -F '\t' 'NR == FNR { known[$1] = $2; next } $2 > known[$1] + 0 { print $1 " (" $2 ", recorded " known[$1] + 0 ")" }' \
  "$baseline" "$found")
if [ -n "$new" ]; then
  echo "clang-tidy: new findings:" >&2
  printf '%s\n' "$new" >&2
  exit 1
fi
echo "clang-tidy: no new findings ($(wc -l <"$found") recorded kinds remain)"
