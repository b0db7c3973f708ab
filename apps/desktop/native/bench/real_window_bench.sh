#!/usr/bin/env bash
# Figures measured in the real program's window, printed, never held against a limit:
#   - Ctrl+P to the label's last byte at a raw CUPS queue and at a network printer on
#     127.0.0.1:9100 (medians of 20), beside tamrel-invoke's print_raw of the same bytes;
#   - a 10 MB export from the click to "Dosya kaydedildi.", with the longest frame gap;
#   - the e-Devlet two-step lookup from the IMEI typed to "✓ Kayıtlı", beside its floor.
# They are the benchmark cases of the real-window tests, run in a loopback network of
# their own (root, unshare) with Xvfb, a D-Bus session whose keyring is unlocked, a
# private scheduler (started by the label case) and the stand-in API on 8787.
#
#   apps/desktop/native/bench/real_window_bench.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
build=$(cd "${1:-${TAMREL_BUILD_DIR:-$root/build}}" && pwd)
e2e=$build/apps/desktop/native/tests/e2e
[ -d "$e2e" ] || e2e=$build/tests/e2e
for test in tamrel_labels_e2e_test tamrel_export_e2e_test tamrel_purchase_e2e_test; do
  [ -x "$e2e/$test" ] || { echo "real_window_bench: no $test in $e2e (build first)" >&2; exit 1; }
done

source "$here/bench_env.sh"

# The cases' own lines: everything but GoogleTest's bookkeeping.
figures() { grep -v -E '^(\[|Running main|Note: Google Test filter|$)' || true; }
echo "== labels"
"$e2e/tamrel_labels_e2e_test" --gtest_also_run_disabled_tests --gtest_filter='*.DISABLED_Bench*' | figures
echo "== export"
"$e2e/tamrel_export_e2e_test" --gtest_also_run_disabled_tests --gtest_filter='*.DISABLED_Bench*' | figures
echo "== e-Devlet lookup"
"$e2e/tamrel_purchase_e2e_test" | grep -E '^e-Devlet|Failure' || true
