#!/usr/bin/env bash
# Builds the page (Vite, into apps/desktop/dist) and then the native program, which
# packs dist/ into its asset table. Output: build/ at the repository root.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TAMREL_BUILD_DIR:-$here/build}

(cd "$here/apps/desktop" && npm run --silent build)
cmake -S "$here/apps/desktop/native" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
