#!/usr/bin/env bash
# Measures the shell against a bare WebKitGTK window and Chromium's app mode:
#   start  — launch to DOMContentLoaded, median of RUNS runs;
#   memory — RSS and PSS of the whole process tree after load (program, web and
#            network processes; every Chromium process);
#   bridge — 1,000 sequential no-op calls (p50/p99 over blocks of 10, mean) and
#            one 1 MB call; the bare window answers from a bare reply handler.
# Prints the figures, the ratios and the goals. Needs DISPLAY (an Xvfb is fine) and
# runs inside its own D-Bus session.
#   usage: bench/shell_bench.sh [BUILD_DIR]   (BUILD_DIR holds tests/shell/tamrel-shell-test-host)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-${TAMREL_BUILD_DIR:-$here/../../../../build}}
host=$build/tests/shell/tamrel-shell-test-host
runs=${RUNS:-5}
[ -x "$host" ] || { echo "no test host at $host (build tamrel-shell-test-host)" >&2; exit 2; }
[ -n "${DISPLAY:-}" ] || { echo "needs DISPLAY" >&2; exit 2; }
if [ -z "${TAMREL_BENCH_IN_DBUS:-}" ]; then
  TAMREL_BENCH_IN_DBUS=1 exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d /tmp/tamrel-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
page=$here/page
gcc -O2 -o "$work/bare" "$here/bare_webview.c" $(pkg-config --cflags --libs webkit2gtk-4.1)

now_ms() { date +%s%3N; }

# The RSS and PSS (kB) of a process and all its descendants.
tree_memory() {
  local pids=($1) frontier=($1) next
  while [ ${#frontier[@]} -gt 0 ]; do
    next=()
    for p in "${frontier[@]}"; do
      for c in $(cat /proc/"$p"/task/*/children 2>/dev/null); do next+=("$c"); pids+=("$c"); done
    done
    frontier=("${next[@]}")
  done
  local rss=0 pss=0
  for p in "${pids[@]}"; do
    r=$(awk '/^Rss:/ {print $2}' /proc/"$p"/smaps_rollup 2>/dev/null || echo 0)
    s=$(awk '/^Pss:/ {print $2}' /proc/"$p"/smaps_rollup 2>/dev/null || echo 0)
    rss=$((rss + ${r:-0})); pss=$((pss + ${s:-0}))
  done
  echo "$rss $pss ${#pids[@]}"
}

# Waits (bounded) until file has a line matching pattern; prints the line.
wait_line() {
  local file=$1 pattern=$2 limit=${3:-300}
  for _ in $(seq "$limit"); do
    if line=$(grep -m1 -E "$pattern" "$file" 2>/dev/null); then echo "$line"; return 0; fi
    sleep 0.1
  done
  return 1
}

stop_tree() {
  local pid=$1
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  sleep 1.5  # WebKit's and Chromium's helpers leave shortly after their parent
}

# run_one NAME: starts it, prints "start_ms rss pss procs bridge…"
run_one() {
  local name=$1 out=$work/$1.out t0 pid dcl mem bridge=""
  rm -rf "$work/profile"; mkdir -p "$work/profile"
  t0=$(now_ms)
  case $name in
    shell) "$host" --data-dir "$work/profile" --page-dir "$page" >"$out" 2>&1 & ;;
    bare) "$work/bare" "$page" >"$out" 2>&1 & ;;
    chromium) chromium --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
        --disable-component-update --disable-sync --password-store=basic --user-data-dir="$work/profile" --enable-logging=stderr --v=0 \
        --app="file://$page/index.html" >"$out" 2>&1 & ;;
  esac
  pid=$!
  dcl=$(wait_line "$out" 'DCL [0-9]+' | grep -oE 'DCL [0-9]+' | cut -d' ' -f2) || { echo "$name: no DCL" >&2; stop_tree "$pid"; return 1; }
  if [ "$name" != chromium ]; then
    bridge=$(wait_line "$out" 'BRIDGE ' 600 | grep -oE 'BRIDGE [0-9. ]+' | cut -d' ' -f2-) || bridge="- - - -"
  fi
  sleep 2
  mem=$(tree_memory "$pid")
  stop_tree "$pid"
  echo "$((dcl - t0)) $mem $bridge"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

declare -A start rss pss procs p50 p99 mean big
for name in shell bare chromium; do
  starts=()
  for i in $(seq "$runs"); do
    read -r s r p n b50 b99 bmean bbig < <(run_one "$name")
    starts+=("$s")
    rss[$name]=$r pss[$name]=$p procs[$name]=$n
    [ -n "${b50:-}" ] && p50[$name]=$b50 p99[$name]=$b99 mean[$name]=$bmean big[$name]=$bbig
  done
  start[$name]=$(printf '%s\n' "${starts[@]}" | median)
  echo "$name: starts ${starts[*]} ms" >&2
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
echo
printf '%-10s %10s %12s %12s %6s %10s %10s %10s %10s\n' "" "start ms" "tree RSS MB" "tree PSS MB" "procs" "p50 ms" "p99 ms" "mean ms" "1 MB ms"
for name in shell bare chromium; do
  printf '%-10s %10s %12s %12s %6s %10s %10s %10s %10s\n' "$name" "${start[$name]}" \
    "$((rss[$name] / 1024))" "$((pss[$name] / 1024))" "${procs[$name]}" \
    "${p50[$name]:--}" "${p99[$name]:--}" "${mean[$name]:--}" "${big[$name]:--}"
done
echo
echo "shell/bare start:       $(ratio "${start[shell]}" "${start[bare]}")   (goal ≤ 1.10)"
echo "shell/bare memory RSS:  $(ratio "${rss[shell]}" "${rss[bare]}")   PSS: $(ratio "${pss[shell]}" "${pss[bare]}")   (goal ≤ 1.10)"
echo "shell/chromium RSS:     $(ratio "${rss[shell]}" "${rss[chromium]}")   PSS: $(ratio "${pss[shell]}" "${pss[chromium]}")   (goal ≤ 0.50)"
echo "bridge p50:             ${p50[shell]:--} ms   (goal ≤ 0.3 ms)"
echo "shell/bare bridge p50:  $(ratio "${p50[shell]:-0}" "${p50[bare]:-0}")   mean: $(ratio "${mean[shell]:-0}" "${mean[bare]:-0}")   (goal ≤ 1.10)"
