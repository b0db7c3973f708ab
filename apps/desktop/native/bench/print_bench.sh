#!/usr/bin/env bash
# Measures how long a label takes from the print_raw call (through tamrel-invoke,
# so the real bridge and printing code) to the last byte at the printer, for the
# network path and the CUPS path, beside the plain tools doing the same: a raw
# socket write (nc) and a bare `lp -o raw`. Prints medians and ratios.
#
#   apps/desktop/native/bench/print_bench.sh [path/to/tamrel-invoke] [rounds]
#
# Uses the scheduler named by CUPS_SERVER, or starts a private one with
# scripts/testenv/cupsd.sh. The stand-in printers listen on 127.0.0.1 only; the
# network path needs 127.0.0.1:9100 free. Nothing is timed against a limit.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
invoke=${1:-${TAMREL_BUILD_DIR:-$root/build}/src/app/tamrel-invoke}
rounds=${2:-7}
[ -x "$invoke" ] || { echo "print_bench: no tamrel-invoke at $invoke" >&2; exit 1; }

work=$(mktemp -d /tmp/tamrel-print-bench.XXXXXX)
chmod 755 "$work"
own_cupsd=
cleanup() {
  [ -n "$own_cupsd" ] && "$root/scripts/testenv/cupsd.sh" stop "$work/cups" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${CUPS_SERVER:-}" ]; then
  CUPS_SERVER=$("$root/scripts/testenv/cupsd.sh" start "$work/cups")
  own_cupsd=1
fi
export CUPS_SERVER LC_ALL=C LANG=C

python3 - "$invoke" "$rounds" <<'PY'
import json, os, socket, statistics, subprocess, sys, threading, time

invoke, rounds = sys.argv[1], int(sys.argv[2])
label = ("^XA^CI28^PW812^LL406^FO30,30^A0N,40,40^FDŞişli Tamir #12345^FS"
         "^FO30,90^BQN,2,5^FDLA,TAMREL:R:1b4e28ba-2fa1-11d2-883f-0016d3cca427^FS"
         "^FO260,100^A0N,28,28^FDİMEI 356938035643809^FS^XZ\n") * 8

class Printer:
    """Listens on 127.0.0.1 and notes when the last byte of each connection came."""
    def __init__(self, port=0):
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", port))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]
        self.done = []          # (time of last byte, bytes)
        self.cv = threading.Condition()
        threading.Thread(target=self.accept, daemon=True).start()
    def accept(self):
        while True:
            c, _ = self.sock.accept()
            threading.Thread(target=self.read, args=(c,), daemon=True).start()
    def read(self, c):
        data, last = b"", None
        while True:
            b = c.recv(65536)
            if not b: break
            data, last = data + b, time.perf_counter()
        c.close()
        with self.cv:
            self.done.append((last, data))
            self.cv.notify_all()
    def wait(self, count, limit=30):
        with self.cv:
            self.cv.wait_for(lambda: len(self.done) >= count, limit)
            return self.done[count - 1] if len(self.done) >= count else (None, b"")

def measure(name, printer, start):
    to_byte, answered = [], []
    for i in range(rounds):
        expected = len(printer.done) + 1
        t0 = time.perf_counter()
        start()
        t1 = time.perf_counter()
        last, data = printer.wait(expected)
        if last is None or data != label.encode():
            sys.exit(f"{name}: the printer did not get the label ({len(data)} bytes)")
        to_byte.append(last - t0)
        answered.append(t1 - t0)
    return statistics.median(to_byte), statistics.median(answered)

def run(args, data=None):
    r = subprocess.run(args, input=data, capture_output=True)
    if r.returncode != 0: sys.exit(f"{args[0]} failed: {r.stdout!r} {r.stderr!r}")
    return r

cups_printer = Printer()
queue = f"bench_{os.getpid()}"
run(["lpadmin", "-p", queue, "-E", "-v", f"socket://127.0.0.1:{cups_printer.port}",
     "-o", "printer-is-shared=false"])
time.sleep(0.3)
try:
    results = {}
    results["lp -o raw (plain)"] = measure("lp", cups_printer,
        lambda: run(["lp", "-d", queue, "-o", "raw"], label.encode()))
    results["print_raw system"] = measure("print_raw system", cups_printer,
        lambda: run([invoke, "print_raw", json.dumps({"target": {"kind": "system", "name": queue}, "data": label})]))
    net_printer = Printer(9100)
    results["nc (plain socket)"] = measure("nc", net_printer,
        lambda: run(["nc", "-q", "0", "127.0.0.1", "9100"], label.encode()))
    results["print_raw network"] = measure("print_raw network", net_printer,
        lambda: run([invoke, "print_raw", json.dumps({"target": {"kind": "network", "host": "127.0.0.1"}, "data": label})]))
finally:
    subprocess.run(["lpadmin", "-x", queue])

print(f"label: {len(label.encode())} bytes, {rounds} rounds, medians")
print(f"{'path':22} {'to last byte':>14} {'call answered':>14}")
for name, (byte, answer) in results.items():
    print(f"{name:22} {byte*1000:11.1f} ms {answer*1000:11.1f} ms")
def ratio(a, b): return results[a][0] / results[b][0]
print(f"ratio print_raw network / nc : {ratio('print_raw network', 'nc (plain socket)'):.2f}")
print(f"ratio print_raw system / lp  : {ratio('print_raw system', 'lp -o raw (plain)'):.2f}"
      f"  (answer after tracking: {results['print_raw system'][1]*1000:.0f} ms)")
PY
