#!/usr/bin/env bash
# A text stored in one keyring session is read back in the next one that reuses
# the same home, as after a restart of the program. Usage: SCRIPT KEYRING_SH INVOKE
set -uo pipefail
keyring_sh=$1 invoke=$2
# A missing tool skips the test (77), except under CI, which has every tool.
missing=77
case ${CI:-} in "" | 0 | false) ;; *) missing=1 ;; esac
for tool in dbus-run-session gnome-keyring-daemon gdbus; do
  command -v "$tool" >/dev/null || { echo "missing: $tool is not installed"; exit "$missing"; }
done
work=$(mktemp -d /tmp/tamrel-keyring-restart.XXXXXX)
trap 'rm -rf "$work"' EXIT

session() {  # one D-Bus session with the persistent keyring, running one command
  local run_dir
  run_dir=$(mktemp -d "$work/run.XXXXXX")
  env -u DBUS_SESSION_BUS_ADDRESS -u GNOME_KEYRING_CONTROL \
    HOME="$work/home" XDG_RUNTIME_DIR="$run_dir" TAMREL_KEYRING_HOME="$work/home" \
    timeout 60 dbus-run-session -- bash -c 'source "$1" 2>/dev/null || exit 3; "$2" "$3" "$4"' \
    _ "$keyring_sh" "$invoke" "$@" 2>/dev/null
}

first=$(session secure_set '{"key":"restart-test","value":"kalıcı oturum"}')
[ "$first" = "ok null" ] || { echo "first session: $first"; exit 1; }
second=$(session secure_get '{"key":"restart-test"}')
[ "$second" = 'ok "kalıcı oturum"' ] || { echo "second session: $second"; exit 1; }
echo "read back after restart: $second"
