#!/usr/bin/env bash
# install-deps.sh's choice of Node.js: an old node first on PATH makes it fetch the
# pinned Node into the build area, which the scripts then put first on PATH; a
# current node is used as it is and nothing is fetched. The fetch goes through npm
# and its cache, so it is quick after the first time.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
real_node=$(command -v node) || { echo "node-choice: no node on PATH"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
check() {  # description, then a command that must succeed
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "ok    $what"; else failed=$((failed + 1)); echo "FAIL  $what"; fi
}

# A node that reports the given version and otherwise runs the real one (npm needs it).
fake_node() {  # dir version
  mkdir -p "$1"
  printf '#!/bin/sh\n[ "$1" = --version ] && { echo v%s; exit 0; }\nexec %s "$@"\n' "$2" "$real_node" >"$1/node"
  chmod +x "$1/node"
}
# The node the scripts would run: what node-env.sh leaves first on PATH.
chosen_node() {  # node_dir
  PATH="$PATH" TAMREL_NODE_DIR=$1 bash -c 'here=$0; source "$here/scripts/node-env.sh"; command -v node; node --version' "$here"
}

fake_node "$work/old" 18.19.0
fake_node "$work/new" 22.3.0
old_path="$work/old:$PATH" new_path="$work/new:$PATH"

out=$(PATH=$old_path TAMREL_NODE_DIR=$work/pinned bash "$here/scripts/install-deps.sh" --node-only 2>&1)
status=$?
echo "$out" | sed 's/^/  | /'
check "old node: install-deps succeeds" [ "$status" -eq 0 ]
check "old node: the pinned Node is fetched" [ "$("$work/pinned/bin/node" --version 2>/dev/null)" = v20.20.2 ]
chosen=$(PATH=$old_path chosen_node "$work/pinned")
check "old node: the scripts run the pinned Node" [ "$chosen" = "$work/pinned/bin/node"$'\n'v20.20.2 ]
for script in build run test release; do
  check "old node: $script.sh takes the same choice" grep -q '^source "$here/scripts/node-env.sh"' "$here/scripts/$script.sh"
done
out=$(PATH=$old_path TAMREL_NODE_DIR=$work/pinned bash "$here/scripts/install-deps.sh" --node-only 2>&1)
check "old node, pinned one present: nothing fetched again" [ -z "$out" ]

out=$(PATH=$new_path TAMREL_NODE_DIR=$work/unused bash "$here/scripts/install-deps.sh" --node-only 2>&1)
status=$?
check "current node: install-deps succeeds quietly" [ "$status" -eq 0 -a -z "$out" ]
check "current node: nothing is fetched" [ ! -e "$work/unused" ]
chosen=$(PATH=$new_path chosen_node "$work/pinned")
check "current node: it is used even beside a pinned one" [ "$chosen" = "$work/new/node"$'\n'v22.3.0 ]

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
