#!/usr/bin/env bash
# Builds the page (Vite, into apps/desktop/dist) and then the native program, which
# packs dist/ into its asset table. Output: build/ at the repository root.
# TAMREL_PAGE_MODE=release builds the page against the real services named by the
# VITE_* settings (see apps/desktop/.env.example); without it the page talks to the
# stand-in services of tools/dev-api.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/node-env.sh"  # the pinned Node first on PATH when the system's is too old
build_dir=${TAMREL_BUILD_DIR:-$here/build}
# A new build folder uses Ninja, which keeps every core busy across targets; an
# existing folder keeps the generator it was made with.
command -v ninja >/dev/null && export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}

if [ "${TAMREL_PAGE_MODE:-}" = release ]; then
  (cd "$here/apps/desktop" && npm run --silent build -- --mode release)
else
  (cd "$here/apps/desktop" && npm run --silent build)
fi
# Warnings are errors in our own builds (off by default for other builders).
cmake -S "$here/apps/desktop/native" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMREL_WERROR=ON >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
