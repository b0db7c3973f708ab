#!/usr/bin/env bash
# Runs inside a private D-Bus session (scripts/test.sh). Starts the services, runs
# each suite, stops the services and prints one summary line per suite with its time.
# The suites scale to the cores this run may use (nproc); every wait in them widens by
# TAMREL_TEST_TIME_SCALE (default 1) on a machine slower than a busy two-core one.
set -uo pipefail
here=$TAMREL_ROOT
work=$TAMREL_TEST_WORK
cores=$(nproc)
export TAMREL_TEST_TIME_SCALE=${TAMREL_TEST_TIME_SCALE:-1}
echo "tests: $cores cores, time scale $TAMREL_TEST_TIME_SCALE"
pids=()
cleanup() {
  [ -x "$here/scripts/testenv/cupsd.sh" ] && "$here/scripts/testenv/cupsd.sh" stop "$work/cups" >/dev/null 2>&1
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT

# Keyring: an unlocked login collection for the secure store tests.
if [ -f "$here/scripts/testenv/keyring.sh" ]; then
  source "$here/scripts/testenv/keyring.sh"
else
  eval "$(printf %s tamrel-test | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL
fi

# Xvfb on the first free display number from 90.
for n in $(seq 90 120); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break; done
Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$n"
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done

# A private CUPS scheduler on a unix socket.
if [ -x "$here/scripts/testenv/cupsd.sh" ]; then
  CUPS_SERVER=$("$here/scripts/testenv/cupsd.sh" start "$work/cups") && export CUPS_SERVER
fi

# The stand-in API and auth service on 127.0.0.1:8787.
if [ -f "$here/tools/dev-api/server.mjs" ]; then
  node "$here/tools/dev-api/server.mjs" >"$work/dev-api.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/8787) 2>/dev/null && break; sleep 0.05; done
  export TAMREL_DEV_API=http://127.0.0.1:8787
fi

mkdir -p "$here/artifacts"
# One line per suite, also from suites run beside another (in a subshell).
outcomes=$work/suite-outcomes
: >"$outcomes"
run_suite() {  # name command...
  local name=$1 began=$SECONDS outcome=ok; shift
  echo "=== $name"
  "$@" || outcome=FAIL
  echo "=== $name: $outcome in $((SECONDS - began)) s"
  printf '%-5s %-40s %5d s\n' "$outcome" "$name" $((SECONDS - began)) >>"$outcomes"
}
run_suite "node choice (install-deps)" bash "$here/scripts/tests/node-choice.sh"
run_suite "native format and static checks" bash "$here/scripts/native-checks.sh"
# What a packager builds: Release (-O3) of the program, compiled clean with warnings as errors.
release_build() {
  local dir=$TAMREL_BUILD_DIR-release
  cmake -S "$here/apps/desktop/native" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTAMREL_WERROR=ON \
    -DTAMREL_BUILD_TESTS=OFF >"$work/release-configure.log" 2>&1 || { cat "$work/release-configure.log"; return 1; }
  cmake --build "$dir" -j"$(nproc)" >"$work/release-build.log" 2>&1 || { grep -E 'error|warning' "$work/release-build.log" | head -n 40; return 1; }
}
run_suite "native Release build (-O3)" release_build
run_suite "native fuzz smoke (60 s in all)" env TAMREL_FUZZ_BUDGET=60 bash "$here/scripts/fuzz.sh"
native_tests() {
  local args=(--test-dir "$TAMREL_BUILD_DIR" --output-on-failure -j"$cores" --timeout 300)
  if [ "$(id -u)" = 0 ]; then
    # A loopback network of its own: see isolated-ctest.sh.
    "$here/scripts/isolated.sh" dbus-run-session -- bash "$here/scripts/testenv/isolated-ctest.sh" "${args[@]}"
  else
    ctest "${args[@]}"
  fi
}
page_checks() {
  run_suite "page format, lint and types" bash -c "cd '$here/apps/desktop' && npm run --silent format:check && npm run --silent lint && npx tsc --noEmit"
  run_suite "page units (vitest)" bash -c "cd '$here/apps/desktop' && npx vitest run"
}
# The native end-to-end tests take turns on one display, which leaves cores idle: the
# page's checks use them meanwhile. Their output follows CTest's.
page_checks >"$work/page-checks.log" 2>&1 &
page_lane=$!
run_suite "native (ctest)" native_tests
wait "$page_lane"
cat "$work/page-checks.log"
if (cd "$here/apps/desktop" && node -e 'process.exit(require("./package.json").scripts?.["test:browser"] ? 0 : 1)'); then
  run_suite "browser (chromium)" bash -c "cd '$here/apps/desktop' && npm run --silent test:browser"
fi

echo
cat "$outcomes"
failed=$(grep -c '^FAIL' "$outcomes")
echo "suites: $(grep -c '^ok' "$outcomes") passed, $failed failed"
[ "$failed" -eq 0 ]
