#!/usr/bin/env bash
# A private CUPS scheduler for tests, on a unix socket under a folder of its own;
# nothing under /etc/cups is touched.
#
#   CUPS_SERVER=$(scripts/testenv/cupsd.sh start DIR) && export CUPS_SERVER
#   scripts/testenv/cupsd.sh stop DIR
#
# start prints the socket path to export as CUPS_SERVER once the scheduler answers
# ("scheduler is running"); it fails (status 1, reason on stderr) when cupsd is
# missing or does not come up within about 5 s. DIR is created world-searchable,
# because the backends run as user lp and must reach the spool.
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
action=$1
dir=$2

cupsd_bin=$(command -v cupsd || true)
[ -n "$cupsd_bin" ] || { [ -x /usr/sbin/cupsd ] && cupsd_bin=/usr/sbin/cupsd; } || true

stop() {
  local pid_file=$dir/cupsd.pid
  [ -f "$pid_file" ] || return 0
  local pid
  pid=$(cat "$pid_file")
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$pid_file"
}

start() {
  if [ -z "$cupsd_bin" ]; then
    echo "cupsd.sh: cupsd is not installed" >&2
    exit 1
  fi
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  stop
  mkdir -p "$dir"/{run,spool,spool/tmp,cache,state,log,ppd}
  chmod 755 "$dir" "$dir"/run "$dir"/cache "$dir"/state "$dir"/ppd
  chmod 1777 "$dir"/spool/tmp
  chmod 710 "$dir"/spool
  chgrp lp "$dir"/spool 2>/dev/null || true
  local socket=$dir/run/cups.sock

  cat >"$dir/cupsd.conf" <<CONF
Listen $socket
Browsing No
WebInterface No
DefaultAuthType None
LogLevel warn
MaxLogSize 0
JobRetryInterval 1
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
  cat >"$dir/cups-files.conf" <<CONF
SystemGroup root
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
CONF

  "$cupsd_bin" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 </dev/null &
  echo $! >"$dir/cupsd.pid"
  for _ in $(seq 100); do
    if CUPS_SERVER=$socket LC_ALL=C LANG=C lpstat -r 2>/dev/null | grep -q "scheduler is running"; then
      echo "$socket"
      return 0
    fi
    kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || break
    sleep 0.05
  done
  echo "cupsd.sh: the scheduler did not come up; see $dir/log" >&2
  stop
  exit 1
}

case $action in
  start) start ;;
  stop) stop ;;
  *) usage ;;
esac
