#!/usr/bin/env bash
# The shipped program from launch to its sign-in form on screen, and the memory of
# its whole process tree once it is there, beside a bare WebKitGTK window
# (bare_webview.c) in the same run:
#   tamrel-desktop           installed as scripts/release.sh lays it out (<prefix>/bin)
#   bare window, same page   bare_webview.c showing the same built front end (apps/desktop/dist),
#                            with WebKit's defaults
#   bare, same, no GL        the same without accelerated compositing, which the program
#                            turns off (WEBKIT_DISABLE_COMPOSITING_MODE=1): the fair floor
#   bare window, bench page  bare_webview.c showing bench/page (a heading and a script)
# Outside the program the page has no shell bridge: its shell calls are refused at once
# and it keeps the session in web storage, so the bare windows draw the same sign-in form.
# The runs take turns (one of each, RUNS times, after one unmeasured start of each).
#
# paint_watch.c launches each program and reads its window's pixels until they stay
# the same for a second; "painted" is when that final picture first appeared,
# "window" when the window was first shown, "first paint" the first frame that showed
# the form (or any text, for the bench page), perhaps not yet finished. Memory is the
# sum over the launched process and every process below it (WebKit's web and network
# processes), read from /proc/<pid>/smaps_rollup once the picture has settled: PSS
# (shared pages split between the processes that map them; the fair total) and RSS
# (every resident page counted in each process).
# Medians are printed; nothing is held against a limit.
#
# It runs in a loopback network of its own (root, unshare) with Xvfb, a D-Bus session
# whose keyring is unlocked and the stand-in API on 8787. The painted pictures of the
# last run go to artifacts/bench-*.png.
#
#   apps/desktop/native/bench/real_program_bench.sh [build-dir]     (RUNS=7 by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
build=$(cd "${1:-${TAMREL_BUILD_DIR:-$root/build}}" && pwd)
runs=${RUNS:-7}
app=$build/apps/desktop/native/src/app
[ -d "$app" ] || app=$build/src/app
[ -x "$app/tamrel-desktop" ] || { echo "real_program_bench: no tamrel-desktop in $app (build first)" >&2; exit 1; }
dist=$root/apps/desktop/dist
[ -f "$dist/index.html" ] || { echo "real_program_bench: no built page in $dist" >&2; exit 1; }

source "$here/bench_env.sh"

gcc -O2 -o "$work/bare" "$here/bare_webview.c" $(pkg-config --cflags --libs webkit2gtk-4.1)
gcc -O2 -o "$work/paint_watch" "$here/paint_watch.c" $(pkg-config --cflags --libs x11 xext)
# The installation folder as the release package holds it.
prefix=$work/opt/tamrel
install -d -m 755 "$prefix/bin"
for program in tamrel-desktop tamrel-invoke tamrel-update-apply; do
  [ -x "$app/$program" ] && install -m 755 "$app/$program" "$prefix/bin/$program"
done

variants=(program bare-same bare-same-nogl bare-bench)
declare -A label=([program]="tamrel-desktop" [bare-same]="bare window, same page"
  [bare-same-nogl]="bare, same page, no GL" [bare-bench]="bare window, bench page")
# The program draws its menu bar before its page, and the page shows a loading line
# before its form: the sign-in form is there once the page below the menu bar has
# more than 20,000 pixels off its background (the form's card alone has 150,000).
form="--min-content 20000"
command_of() {
  case $1 in
    program) echo "$form --ignore-top 40 -- $prefix/bin/tamrel-desktop" ;;
    bare-same) echo "$form -- $work/bare $dist" ;;
    bare-same-nogl) echo "$form -- env WEBKIT_DISABLE_COMPOSITING_MODE=1 $work/bare $dist" ;;
    bare-bench) echo "-- $work/bare $here/page" ;;
  esac
}

# One launch: appends "window first painted pss rss procs" to $work/<variant>.runs.
measure() {
  local variant=$1 keep=$2 line
  # shellcheck disable=SC2046
  if ! line=$("$work/paint_watch" --ppm "$work/$variant.ppm" $(command_of "$variant") 2>>"$work/$variant.err" |
    grep '^PAINTED'); then
    echo "real_program_bench: $variant did not paint: $(tail -3 "$work/$variant.err")" >&2
    return 1
  fi
  [ "$keep" = 1 ] || return 0
  field() { sed -E "s/.* $1=([0-9]+).*/\\1/" <<<"$line"; }
  echo "$(field mapped_ms) $(field first_ms) $(field painted_ms) $(field pss_kb) $(field rss_kb) $(field procs)" \
    >>"$work/$variant.runs"
  echo "  ${label[$variant]}: painted $(field painted_ms) ms, PSS $(($(field pss_kb) / 1024)) MB" >&2
}

echo "warming up (one unmeasured start of each)" >&2
for variant in "${variants[@]}"; do measure "$variant" 0; done
for i in $(seq "$runs"); do
  echo "run $i of $runs" >&2
  for variant in "${variants[@]}"; do measure "$variant" 1; done
done

mkdir -p "$root/artifacts"
for variant in "${variants[@]}"; do
  convert "$work/$variant.ppm" "$root/artifacts/bench-$variant.png" 2>/dev/null || true
done

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : int((a[NR/2] + a[NR/2+1]) / 2)}'; }
column_median() { awk -v c="$2" '{print $c}' "$work/$1.runs" | median; }
declare -A mapped first painted pss rss procs
for variant in "${variants[@]}"; do
  mapped[$variant]=$(column_median "$variant" 1)
  first[$variant]=$(column_median "$variant" 2)
  painted[$variant]=$(column_median "$variant" 3)
  pss[$variant]=$(column_median "$variant" 4)
  rss[$variant]=$(column_median "$variant" 5)
  procs[$variant]=$(column_median "$variant" 6)
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
echo
echo "medians of $runs runs; times from launch; memory of the whole process tree once painted"
printf '%-26s %10s %14s %11s %13s %13s %6s\n' "" "window ms" "first paint ms" "painted ms" "tree PSS MB" "tree RSS MB" \
  "procs"
for variant in "${variants[@]}"; do
  printf '%-26s %10s %14s %11s %13s %13s %6s\n' "${label[$variant]}" "${mapped[$variant]}" "${first[$variant]}" \
    "${painted[$variant]}" "$(mb "${pss[$variant]}")" "$(mb "${rss[$variant]}")" "${procs[$variant]}"
done
echo
echo "tamrel-desktop / bare window, same page:   painted $(ratio "${painted[program]}" "${painted[bare-same]}")" \
  "  PSS $(ratio "${pss[program]}" "${pss[bare-same]}")   RSS $(ratio "${rss[program]}" "${rss[bare-same]}")"
echo "tamrel-desktop / bare, same page, no GL:   painted $(ratio "${painted[program]}" "${painted[bare-same-nogl]}")" \
  "  PSS $(ratio "${pss[program]}" "${pss[bare-same-nogl]}")   RSS $(ratio "${rss[program]}" "${rss[bare-same-nogl]}")"
echo "tamrel-desktop / bare window, bench page:  painted $(ratio "${painted[program]}" "${painted[bare-bench]}")" \
  "  PSS $(ratio "${pss[program]}" "${pss[bare-bench]}")   RSS $(ratio "${rss[program]}" "${rss[bare-bench]}")"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
