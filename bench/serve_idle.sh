#!/usr/bin/env bash
# Whether idle clients hold up `tvx serve`: opens 500 connections to it that send
# nothing or stop halfway through their headers, then times real requests for the
# sample's start page while they wait (goal: each answered within 100 ms). Also gives
# the server's resident memory before and with the idle connections, and how many of
# them it still holds, then again after its request deadline has passed.
#
# Usage: bench/serve_idle.sh [IDLE_CONNECTIONS]
# shellcheck source-path=SCRIPTDIR source=../scripts/lib.sh
source "$(dirname "$0")/../scripts/lib.sh"

build_all >/dev/null

TVX="$TAVRIN_BUILD/bin/tvx"
IDLE="${1:-500}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tavrin-idle.XXXXXX")"
SERVER=""
cleanup() {
  [ -n "$SERVER" ] && kill -INT "$SERVER" 2>/dev/null && wait "$SERVER" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

"$TVX" project new "$WORK/sample.tvp" --start "$TAVRIN_ROOT/examples/sample/index.htm" --output "$WORK/sample.tvx" \
  --type 1 >/dev/null
"$TVX" build "$WORK/sample.tvp" 2>/dev/null

"$TVX" serve "$WORK/sample.tvx" >"$WORK/address.txt" 2>"$WORK/serve.log" &
SERVER=$!
for _ in $(seq 100); do [ -s "$WORK/address.txt" ] && break; sleep 0.1; done
[ -s "$WORK/address.txt" ] || { echo "tvx serve did not start:" >&2; cat "$WORK/serve.log" >&2; exit 1; }

python3 - "$(head -1 "$WORK/address.txt")" "$SERVER" "$IDLE" <<'PYTHON'
import os, resource, select, socket, statistics, sys, time, urllib.parse

address, pid, idle_count = sys.argv[1], sys.argv[2], int(sys.argv[3])
parts = urllib.parse.urlsplit(address)
host, port, base = parts.hostname, parts.port, parts.path
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(soft, idle_count + 100)), hard))

def rss_kib():
    with open(f"/proc/{pid}/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))

def server_connections():
    """How many connections the server holds: its sockets, less its two listeners."""
    return sum(1 for fd in os.listdir(f"/proc/{pid}/fd")
               if os.readlink(f"/proc/{pid}/fd/{fd}").startswith("socket:")) - 2

def real_request():
    """The start page on a new connection: status and milliseconds."""
    started = time.perf_counter()
    connection = socket.create_connection((host, port), timeout=30)
    connection.sendall(f"GET {base} HTTP/1.1\r\nHost: {host}:{port}\r\nConnection: close\r\n\r\n".encode())
    answer = b""
    while chunk := connection.recv(65536):
        answer += chunk
    connection.close()
    return int(answer[9:12] or 0), (time.perf_counter() - started) * 1000

before = rss_kib()
idle = []
for i in range(idle_count):
    connection = socket.create_connection((host, port), timeout=30)
    if i % 2:
        connection.sendall(f"GET {base} HTTP/1.1\r\nHost: 127".encode())
    idle.append(connection)
def closed_by_server(connections):
    """How many of `connections` the server has closed (they read as ready)."""
    poller = select.poll()
    for connection in connections:
        poller.register(connection, select.POLLIN)
    return len(poller.poll(0))

time.sleep(0.5)
held = server_connections()
times = []
for _ in range(20):
    status, ms = real_request()
    if status != 200:
        sys.exit(f"a real request got {status}")
    times.append(ms)
with_idle = rss_kib()
closed = closed_by_server(idle)
print(f"{idle_count} idle connections opened; the server holds {held} of them, "
      f"{closed} were closed by the time 20 real requests were answered")
print(f"real request among them: median {statistics.median(times):.2f} ms, worst {max(times):.2f} ms (goal: 100 ms)")
print(f"server RSS {before / 1024:.1f} MiB before, {with_idle / 1024:.1f} MiB with the idle connections "
      f"({(with_idle - before) / idle_count:.2f} KiB each)")
time.sleep(6)
print(f"after the request deadline: the server holds {server_connections()} connections, "
      f"{closed_by_server(idle)} of the idle ones were closed")
for connection in idle:
    connection.close()
PYTHON
