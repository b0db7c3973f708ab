#!/usr/bin/env bash
# Checks the README's two commands on a stock Debian 12: builds a minimal Debian 12
# tree with debootstrap in a temporary folder, copies this checkout into it (tracked
# and new files, no build output) and, inside it, runs scripts/test.sh, then
# scripts/run.sh under Xvfb until the window shows the sign-in form. Saves a
# screenshot of that form, signs in with the stand-in's demo account to prove the
# form works, prints the time of each step and removes the tree at the end.
#
# Slow (most of an hour: downloads, the native build, every test): run it before a
# release and after changing an install step. Needs root, and reaches only Debian's
# package archive and the npm registry.
#
# Certificate authorities this machine adds of its own (/usr/local/share/ca-certificates)
# and its proxy settings are carried into the tree, so the check reaches the
# registries the way this machine does (for example behind an inspecting proxy).
#
# Usage: scripts/check-fresh-debian.sh [--keep] [--tree DIR [--skip-tests]] [--out DIR]
#   --keep        leave the tree in place (its path is printed)
#   --tree DIR    use a tree kept by an earlier run instead of a new one (and keep it);
#                 the checkout is copied over the earlier one, keeping its build
#   --skip-tests  with --tree: only install, build and open the window
#   --out DIR     where the screenshots and step logs go (default: artifacts/fresh-debian)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
keep=no
reuse=""
skip_tests=no
out=$here/artifacts/fresh-debian
while [ $# -gt 0 ]; do
  case "$1" in
    --keep) keep=yes; shift ;;
    --tree) reuse=$(cd "${2:?}" && pwd); keep=yes; shift 2 ;;
    --skip-tests) skip_tests=yes; shift ;;
    --out) out=${2:?}; shift 2 ;;
    -h|--help) sed -n '2,23p' "$0"; exit 0 ;;
    *) echo "check-fresh-debian: unknown option: $1" >&2; exit 2 ;;
  esac
done
[ "$skip_tests" = no ] || [ -n "$reuse" ] || { echo "check-fresh-debian: --skip-tests needs --tree" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "check-fresh-debian: needs root (debootstrap, chroot, mounts)" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

started=$(date +%s)
step_started=$started
step() {  # name: prints the time of the step that ended, then names the next
  local now
  now=$(date +%s)
  [ -n "${current_step:-}" ] && printf 'check-fresh-debian: %-28s %5ss\n' "$current_step" $((now - step_started))
  current_step=$1
  step_started=$now
  [ -n "$1" ] && echo "check-fresh-debian: -- $1 (log: $out/$1.log)"
  return 0
}
fail() {
  echo "check-fresh-debian: FAILED in step '$current_step': $*" >&2
  [ -f "$out/$current_step.log" ] && tail -n 40 "$out/$current_step.log" >&2
  exit 1
}

if ! command -v debootstrap >/dev/null; then
  echo "check-fresh-debian: installing debootstrap"
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null
fi

if [ -n "$reuse" ]; then
  tree=$reuse
  base=$(dirname "$tree")
else
  base=$(mktemp -d /var/tmp/tamrel-fresh-debian.XXXXXX)
  tree=$base/tree
fi
cleanup() {
  # Every mount lives in a private mount namespace that has ended by now; refuse to
  # delete anything while a mount under the tree is still visible here.
  if grep -q " $base/" /proc/self/mounts; then
    echo "check-fresh-debian: mounts left under $base; not removing it" >&2
  elif [ "$keep" = yes ]; then
    echo "check-fresh-debian: tree kept in $tree"
  else
    rm -rf "$base"
  fi
}
trap cleanup EXIT

# Runs a command as root inside the tree, in mount and process namespaces of its own
# (so nothing is left mounted or running afterwards). --private-net gives it a
# loopback network of its own: the stand-in's port cannot meet another one on this
# machine, and nothing there can reach outside.
passed_env=()
for name in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
  [ -n "${!name:-}" ] && passed_env+=("$name=${!name}")
done
[ -n "${NODE_EXTRA_CA_CERTS:-}" ] && passed_env+=(NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt)

in_tree() {  # [--private-net] shell-command
  local net=()
  if [ "$1" = --private-net ]; then net=(--net); shift; fi
  unshare --mount --pid --fork "${net[@]}" bash -c '
    set -e
    tree=$1 command=$2 private_net=$3
    mount --rbind /dev "$tree/dev"
    mount -t tmpfs -o mode=1777 shm "$tree/dev/shm"
    mount -t proc proc "$tree/proc"
    mount -t sysfs sys "$tree/sys"
    mount -t tmpfs -o mode=1777 tmp "$tree/tmp"
    mount -t tmpfs -o mode=755 run "$tree/run"
    if [ "$private_net" = yes ]; then ip link set lo up; else cp -L /etc/resolv.conf "$tree/etc/resolv.conf"; fi
    shift 3
    exec chroot "$tree" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@" /bin/bash -c "$command"
  ' in-tree "$tree" "$1" "$([ ${#net[@]} -gt 0 ] && echo yes || echo no)" "${passed_env[@]}"
}

step debootstrap
if [ -n "$reuse" ]; then
  echo "check-fresh-debian: using the tree in $tree"
else
  debootstrap --variant=minbase --include=ca-certificates bookworm "$tree" >"$out/debootstrap.log" 2>&1 || fail "debootstrap"
fi
# A stock installation also takes the updates and security suites from the same archive.
mirror=$(awk '$1 == "deb" { print $2; exit }' "$tree/etc/apt/sources.list")
[ -n "$mirror" ] || fail "no archive in the tree's sources.list"
cat >"$tree/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb ${mirror%/}-security bookworm-security main
EOF
echo "tamrel-fresh" >"$tree/etc/hostname"
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  cp /usr/local/share/ca-certificates/*.crt "$tree/usr/local/share/ca-certificates/"
  in_tree "update-ca-certificates >/dev/null" >>"$out/debootstrap.log" 2>&1 || fail "update-ca-certificates"
fi

step copy-repository
[ -n "$reuse" ] || rm -rf "$tree/root/tamrel"
mkdir -p "$tree/root/tamrel"
git -C "$here" ls-files -z --cached --others --exclude-standard \
  | (cd "$here" && tar --null --ignore-failed-read -cf - -T -) \
  | tar -xf - -C "$tree/root/tamrel" 2>"$out/copy-repository.log" || fail "copying the checkout"

# The first command installs everything (network); the tests then run on loopback alone.
step install-deps
in_tree "cd /root/tamrel && scripts/install-deps.sh" >"$out/install-deps.log" 2>&1 || fail "install-deps.sh"
in_tree "cd /root/tamrel && here=/root/tamrel && . scripts/node-env.sh && echo \"node: \$(command -v node) \$(node --version)\"" \
  | tee -a "$out/install-deps.log"

step test.sh
# A failing suite is reported, and the window is still tried: both results count.
tests_status=0
if [ "$skip_tests" = yes ]; then
  echo "check-fresh-debian: skipped"
else
  in_tree --private-net "cd /root/tamrel && scripts/test.sh" >"$out/test.sh.log" 2>&1 || tests_status=$?
fi
grep -E '^(ok|FAIL)  |^suites:' "$out/test.sh.log" 2>/dev/null || true
[ "$tests_status" -eq 0 ] || echo "check-fresh-debian: scripts/test.sh failed (status $tests_status); see $out/test.sh.log" >&2

step run.sh
# Xvfb, a D-Bus session, run.sh; then wait for the window, let the page settle,
# photograph the sign-in form, type the demo account and watch the stand-in's log
# for the sign-in.
in_tree --private-net '
  set -u
  cd /root/tamrel
  Xvfb :7 -screen 0 1600x1000x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
  export DISPLAY=:7
  for _ in $(seq 100); do [ -e /tmp/.X11-unix/X7 ] && break; sleep 0.1; done
  dbus-run-session -- scripts/run.sh >/tmp/run.log 2>&1 &
  runner=$!
  window=""
  for _ in $(seq 900); do   # the build is done already; allow for a slow start
    window=$(xdotool search --onlyvisible --name "^Tamrel" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    kill -0 "$runner" 2>/dev/null || { echo "run.sh ended early:"; cat /tmp/run.log; exit 1; }
    sleep 1
  done
  [ -n "$window" ] || { echo "no Tamrel window"; cat /tmp/run.log; exit 1; }
  echo "window $window"
  # The page is ready when two screenshots a second apart are the same.
  previous=""
  for _ in $(seq 60); do
    sleep 1
    import -window root /tmp/shot.png 2>/dev/null || continue
    sum=$(md5sum </tmp/shot.png)
    [ "$sum" = "$previous" ] && break
    previous=$sum
  done
  cp /tmp/shot.png /root/signin.png
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  xdotool type --delay 40 "demo@tamrel.test"
  xdotool key Tab
  xdotool type --delay 40 "tamrel-demo-1"
  xdotool key Return
  for _ in $(seq 40); do
    sleep 0.5
    curl -s http://127.0.0.1:8787/__test/requests | grep -q "grant_type=password" && { signed=yes; break; }
  done
  [ "${signed:-}" = yes ] || { echo "no sign-in reached the stand-in"; cat /tmp/run.log; exit 1; }
  echo "sign-in reached the stand-in"
  sleep 5
  import -window root /root/signed-in.png
  xdotool key --window "$window" ctrl+q 2>/dev/null || true
  sleep 2
  kill "$runner" 2>/dev/null || true
  cat /tmp/run.log
' >"$out/run.sh.log" 2>&1 || fail "scripts/run.sh"
cp "$tree/root/signin.png" "$out/signin.png"
cp "$tree/root/signed-in.png" "$out/signed-in.png"
echo "check-fresh-debian: screenshots $out/signin.png and $out/signed-in.png"

step ""
if [ "$tests_status" -ne 0 ]; then
  echo "check-fresh-debian: FAILED: scripts/test.sh (the window opened) after $(( $(date +%s) - started ))s" >&2
  exit 1
fi
echo "check-fresh-debian: all steps passed in $(( $(date +%s) - started ))s"
