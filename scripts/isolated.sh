#!/usr/bin/env bash
# Runs a command with a loopback network of its own (needs root), so that several
# checkouts on one machine can each run the stand-in on 127.0.0.1:8787 and their
# browser tests at the same time:   scripts/isolated.sh npm run test:browser
set -euo pipefail
exec unshare -n bash -c 'ip link set lo up && exec "$@"' isolated "$@"
