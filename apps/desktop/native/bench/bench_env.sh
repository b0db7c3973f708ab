# The surroundings of the real-window benchmarks, sourced once `root` (the repository)
# and `build` (the build folder, handed to the inner run) are set:
#   outside: runs the sourcing script again in a loopback network of its own (root,
#            unshare) and a D-Bus session of its own, with a private home, and exits
#            with its status;
#   inside:  `work` is the run's folder; a keyring is unlocked, Xvfb runs (DISPLAY)
#            and the stand-in API answers on 127.0.0.1:8787, all ended on exit.
if [ "${TAMREL_BENCH_INSIDE:-}" != 1 ]; then
  work=$(mktemp -d /tmp/tamrel-bench.XXXXXX)
  chmod 755 "$work"
  mkdir -p -m 700 "$work/home" "$work/run"
  trap 'rm -rf "$work"' EXIT
  status=0
  TAMREL_BENCH_INSIDE=1 TAMREL_BENCH_WORK=$work HOME=$work/home XDG_RUNTIME_DIR=$work/run \
    XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache XDG_CONFIG_HOME=$work/home/.config \
    unshare -n bash -c 'ip link set lo up && exec dbus-run-session -- "$@"' bench bash "$0" "$build" || status=$?
  exit "$status"
fi

work=$TAMREL_BENCH_WORK
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null' EXIT
source "$root/scripts/testenv/keyring.sh" >/dev/null 2>&1
for n in $(seq 140 180); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break; done
Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$n"
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
source "$root/scripts/node-env.sh"
node "$root/tools/dev-api/server.mjs" >"$work/dev-api.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do (exec 3<>/dev/tcp/127.0.0.1/8787) 2>/dev/null && break; sleep 0.05; done
