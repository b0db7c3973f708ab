#!/usr/bin/env bash
# Installs what is missing, builds, starts the stand-in API on 127.0.0.1:8787 and
# opens the Tamrel window. Ends the stand-in when the window closes.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
source "$here/scripts/node-env.sh"
"$here/scripts/build.sh"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display (DISPLAY/WAYLAND_DISPLAY unset); start one, e.g. Xvfb :5 & export DISPLAY=:5" >&2
  exit 1
fi
api_pid=""
if [ -f "$here/tools/dev-api/server.mjs" ] && ! (exec 3<>/dev/tcp/127.0.0.1/8787) 2>/dev/null; then
  node "$here/tools/dev-api/server.mjs" &
  api_pid=$!
  trap '[ -n "$api_pid" ] && kill "$api_pid" 2>/dev/null || true' EXIT
fi
"${TAMREL_BUILD_DIR:-$here/build}/src/app/tamrel-desktop"
