#!/usr/bin/env bash
# CTest with services of its own in a loopback network of its own, as run-all.sh
# starts it when it runs as root: a D-Bus session with an unlocked keyring and the
# stand-in API on 127.0.0.1:8787, and a cupsd (whose backends must reach the tests'
# loopback printers). On the shared loopback another checkout's test run answers on
# that same port, so its programs' sign-ins land in our stand-in's log (and ours in
# theirs). Xvfb is reached through its socket file.
#   scripts/isolated.sh dbus-run-session -- bash scripts/testenv/isolated-ctest.sh CTEST-ARGS...
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/scripts/testenv/keyring.sh" || exit 1
work=$(mktemp -d /tmp/tamrel-isolated.XXXXXX)
chmod 755 "$work"  # CUPS backends run as user lp and must reach the private spool
CUPS_SERVER=$("$here/scripts/testenv/cupsd.sh" start "$work/cups") && export CUPS_SERVER
node "$here/tools/dev-api/server.mjs" >"$work/dev-api.log" 2>&1 &
api=$!
trap '"$here/scripts/testenv/cupsd.sh" stop "$work/cups" >/dev/null 2>&1; kill "$api" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 200); do (exec 3<>/dev/tcp/127.0.0.1/8787) 2>/dev/null && break; sleep 0.05; done
export TAMREL_DEV_API=http://127.0.0.1:8787
ctest "$@"
