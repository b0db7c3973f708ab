#!/usr/bin/env bash
# Source this inside a D-Bus session (dbus-run-session) to start gnome-keyring's
# Secret Service with an unlocked login collection:
#
#   source scripts/testenv/keyring.sh
#
# TAMREL_KEYRING_HOME  a home whose keyring is kept (create it once, reuse it in a
#                      later session to see items survive a restart); defaults to $HOME
# TAMREL_KEYRING_PASSWORD  the login keyring's password (must not be empty, an
#                      empty one makes the daemon wait for a GUI prompt); default tamrel-test
#
# Exports GNOME_KEYRING_CONTROL (and HOME/XDG_DATA_HOME when a keyring home is
# given). The daemon leaves with the D-Bus session. Returns non-zero on failure.

tamrel_keyring_start() {
  local password=${TAMREL_KEYRING_PASSWORD:-tamrel-test}
  if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    echo "keyring.sh: no D-Bus session (run inside dbus-run-session)" >&2
    return 1
  fi
  if [ -z "$password" ]; then
    echo "keyring.sh: TAMREL_KEYRING_PASSWORD must not be empty" >&2
    return 1
  fi
  if [ -n "${TAMREL_KEYRING_HOME:-}" ]; then
    mkdir -p -m 700 "$TAMREL_KEYRING_HOME" || return 1
    export HOME=$TAMREL_KEYRING_HOME XDG_DATA_HOME=$TAMREL_KEYRING_HOME/.local/share
  fi
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d /tmp/tamrel-run.XXXXXX) || return 1
    export XDG_RUNTIME_DIR
  fi
  mkdir -p -m 700 "$XDG_RUNTIME_DIR" || return 1

  local env_lines
  # --replace: a daemon that D-Bus activated earlier on its own has no unlocked
  # login collection and would otherwise keep the bus name.
  env_lines=$(printf %s "$password" | gnome-keyring-daemon --replace --unlock --components=secrets) || {
    echo "keyring.sh: gnome-keyring-daemon did not start" >&2
    return 1
  }
  eval "$env_lines"
  export GNOME_KEYRING_CONTROL

  # The daemon takes the bus name shortly after it forks; wait (bounded) until the
  # default collection answers as unlocked.
  local _
  for _ in $(seq 100); do
    if gdbus call --session --dest org.freedesktop.secrets \
      --object-path /org/freedesktop/secrets/aliases/default \
      --method org.freedesktop.DBus.Properties.Get org.freedesktop.Secret.Collection Locked 2>/dev/null |
      grep -q false; then
      return 0
    fi
    sleep 0.05
  done
  echo "keyring.sh: the default keyring collection did not become unlocked" >&2
  return 1
}

tamrel_keyring_start
