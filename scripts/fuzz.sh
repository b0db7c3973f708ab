#!/usr/bin/env bash
# Builds the native fuzz targets (clang, libFuzzer, address and undefined-behaviour
# sanitizers) in a build folder of their own and runs each for a set time, a few
# at once, starting from its seed corpus in apps/desktop/native/fuzz/corpus.
#   scripts/fuzz.sh [seconds] [target...]        (default: 60 s, every target)
# Build folder: TAMREL_FUZZ_BUILD_DIR, else the main build folder's path + "-fuzz"
# (build-fuzz/). Inputs the fuzzer finds are kept in <build>/corpus/<target> between
# runs; a crash leaves its input in artifacts/fuzz/ and the script fails, naming it.
# TAMREL_FUZZ_PARALLEL targets run at once and the build uses TAMREL_FUZZ_JOBS jobs
# (both default to the cores this run may use). With TAMREL_FUZZ_BUDGET set, the
# seconds are that budget shared out over the rounds the targets need, so the run
# takes about as long on two cores as on many.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
native="$here/apps/desktop/native"
build=${TAMREL_FUZZ_BUILD_DIR:-${TAMREL_BUILD_DIR:-$here/build}-fuzz}
seconds=${1:-60}
[ $# -gt 0 ] && shift
parallel=${TAMREL_FUZZ_PARALLEL:-$(nproc)}
jobs=${TAMREL_FUZZ_JOBS:-$(nproc)}
artifacts="$here/artifacts/fuzz"

# Line tables are all a sanitizer's report needs; full debug information slowed the
# build by a quarter.
flags="-O1 -gline-tables-only -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
if [ ! -f "$build/CMakeCache.txt" ]; then
  mkdir -p "$build"
  CC=clang CXX=clang++ cmake -S "$native" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTAMREL_FUZZ=ON \
    -DTAMREL_BUILD_TESTS=OFF -DTAMREL_WERROR=ON "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log" >&2; exit 1; }
fi
cmake --build "$build" --target tamrel_fuzz -j"$jobs" >"$build/fuzz-build.log" 2>&1 || {
  tail -n 40 "$build/fuzz-build.log" >&2
  exit 1
}

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(cd "$native/fuzz/corpus" && ls)
fi
if [ -n "${TAMREL_FUZZ_BUDGET:-}" ]; then
  rounds=$(((${#targets[@]} + parallel - 1) / parallel))
  seconds=$((TAMREL_FUZZ_BUDGET / rounds))
  [ "$seconds" -ge 5 ] || seconds=5
  echo "fuzz: ${#targets[@]} targets, $parallel at a time, $seconds s each"
fi
mkdir -p "$artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

run_one() {  # target; leaves its exit status in <build>/<target>.status
  local target=$1 corpus="$build/corpus/$1" dict=() status=0
  mkdir -p "$corpus"
  [ -f "$native/fuzz/dict/$target.dict" ] && dict=("-dict=$native/fuzz/dict/$target.dict")
  # New inputs go to the build's corpus; the seeds in the repository are only read.
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" "${dict[@]}" "$corpus" "$native/fuzz/corpus/$target" \
    >"$build/$target.log" 2>&1 || status=$?
  echo "$status" >"$build/$target.status"
}

for target in "${targets[@]}"; do
  [ -x "$build/fuzz/$target" ] || { echo "fuzz: no target $target" >&2; exit 2; }
  rm -f "$build/$target.status"
done
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run_one "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$target.log" | grep -o '[0-9]*$' || echo 0)
  if [ "$(cat "$build/$target.status" 2>/dev/null)" = 0 ]; then
    printf 'ok    %-20s %9s runs in %s s\n' "$target" "$runs" "$seconds"
  else
    failed=$((failed + 1))
    printf 'FAIL  %-20s see %s\n' "$target" "$build/$target.log"
    grep -E 'ERROR:|broken rule|runtime error|Test unit written' "$build/$target.log" | head -n 8 | sed 's/^/      /'
  fi
done
[ "$failed" -eq 0 ]
