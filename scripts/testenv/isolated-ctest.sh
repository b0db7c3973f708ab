#!/usr/bin/env bash
# CTest with services of its own in a loopback network of its own, as run-all.sh
# starts it when it runs as root: a D-Bus session with an unlocked keyring here, and
# the stand-in API on 127.0.0.1:8787 that the end-to-end tests start. On the shared
# loopback another checkout's test run answers on that same port, so its programs'
# sign-ins land in our stand-in's log (and ours in theirs). Xvfb and cupsd are
# reached through their socket files.
#   scripts/isolated.sh dbus-run-session -- bash scripts/testenv/isolated-ctest.sh CTEST-ARGS...
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/scripts/testenv/keyring.sh" || exit 1
unset TAMREL_DEV_API
exec ctest "$@"
