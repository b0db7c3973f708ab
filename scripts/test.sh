#!/usr/bin/env bash
# Installs what is missing, builds everything, then runs every test: the native
# unit and integration tests (CTest), the page's unit tests (Vitest) and the browser
# tests (Chromium via playwright-core). The services the tests need — a D-Bus
# session with an unlocked keyring, Xvfb, a private cupsd, the stand-in API — are
# started here, on loopback only, and stopped at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
began=$SECONDS
"$here/scripts/install-deps.sh"
echo "=== install: ok in $((SECONDS - began)) s"
source "$here/scripts/node-env.sh"
# The Release and fuzz builds' folders too (see scripts/build.sh).
command -v ninja >/dev/null && export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
began=$SECONDS
"$here/scripts/build.sh"
echo "=== build: ok in $((SECONDS - began)) s"

work=$(mktemp -d /tmp/tamrel-test.XXXXXX)
chmod 755 "$work"  # CUPS backends run as user lp and must reach the private spool
mkdir -p -m 700 "$work/home" "$work/run"
# npm keeps its own cache (the node-choice test fetches through it), not the throwaway home.
export npm_config_cache=${npm_config_cache:-$HOME/.npm}
export TAMREL_TEST_WORK=$work TAMREL_ROOT=$here TAMREL_BUILD_DIR=${TAMREL_BUILD_DIR:-$here/build}
export HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config \
  XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache
status=0
dbus-run-session -- bash "$here/scripts/testenv/run-all.sh" || status=$?
rm -rf "$work" 2>/dev/null || true
exit "$status"
