#!/usr/bin/env bash
# How fast `tvx serve` answers, and whether its memory stays put, for the Python 3.11
# documentation: the median time of a page (goal: at most 3 ms), the median time of a
# search after the first (goal: at most 100 ms), and the server's resident memory
# before and after 1,000 requests in a row over loopback (goal: every one answered,
# at most 5 MiB more).
#
# Usage: bench/serve_latency.sh
# shellcheck source-path=SCRIPTDIR source=../scripts/lib.sh
source "$(dirname "$0")/../scripts/lib.sh"

ensure_packages python3.11-doc
build_all >/dev/null

TVX="$TAVRIN_BUILD/bin/tvx"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tavrin-serve.XXXXXX")"
SERVER=""
cleanup() {
  [ -n "$SERVER" ] && kill -INT "$SERVER" 2>/dev/null && wait "$SERVER" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

"$TVX" project new "$WORK/py.tvp" --start /usr/share/doc/python3.11/html/index.html --output "$WORK/py.tvx" \
  --type 1 --set Dateitypen=1JS/1SVG --set VolltextsucheAktivieren=0 >/dev/null
"$TVX" build --web-links "$WORK/py.tvp" 2>/dev/null
"$TVX" list "$WORK/py.tvx" >"$WORK/entries.tsv"

"$TVX" serve "$WORK/py.tvx" >"$WORK/address.txt" 2>"$WORK/serve.log" &
SERVER=$!
for _ in $(seq 100); do [ -s "$WORK/address.txt" ] && break; sleep 0.1; done
[ -s "$WORK/address.txt" ] || { echo "tvx serve did not start:" >&2; cat "$WORK/serve.log" >&2; exit 1; }

python3 - "$(head -1 "$WORK/address.txt")" "$SERVER" "$WORK/entries.tsv" <<'PYTHON'
import http.client, statistics, sys, time, urllib.parse

address, pid, entries_file = sys.argv[1], sys.argv[2], sys.argv[3]
parts = urllib.parse.urlsplit(address)
host, port, base = parts.hostname, parts.port, parts.path

def rss_kib():
    with open(f"/proc/{pid}/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))

def get(target):
    """One request on a new connection: status, body size, milliseconds."""
    started = time.perf_counter()
    connection = http.client.HTTPConnection(host, port, timeout=60)
    connection.request("GET", base + target)
    response = connection.getresponse()
    body = response.read()
    connection.close()
    return response.status, len(body), (time.perf_counter() - started) * 1000

rows = [line.rstrip("\n").split("\t") for line in open(entries_file)][1:]
pages = [row[0] for row in rows if row[4].lower().endswith((".html", ".htm"))]
others = [row[0] for row in rows if row[4] and not row[4].lower().endswith((".html", ".htm"))]
print(f"{len(rows)} entries, {len(pages)} pages")

# Pages: every page once to warm the file cache, then 500 timed.
for number in pages[:500]:
    get("?" + number)
page_times = [get("?" + pages[i % len(pages)])[2] for i in range(500)]
print(f"page: median {statistics.median(page_times):.2f} ms, 90th percentile "
      f"{statistics.quantiles(page_times, n=10)[-1]:.2f} ms (500 requests)")

words = ["tuple", "asyncio event loop", "unicode", "decorator", "garbage collector", "dictionary view",
         "lambda", "subprocess", "context manager", "iterator protocol", "f-string", "hashable",
         "socket", "regular expression", "thread", "pickle", "datetime", "logging", "coroutine", "slice"]
status, size, first = get("?search=" + urllib.parse.quote("list comprehension"))
print(f"first search: {first:.0f} ms (status {status})")
search_times = [get("?search=" + urllib.parse.quote(w))[2] for w in words]
print(f"search after the first: median {statistics.median(search_times):.1f} ms, worst {max(search_times):.1f} ms "
      f"({len(words)} searches)")

# Memory: 1,000 requests in a row, pages, pictures and other entries, searches and refusals.
before = rss_kib()
failed = 0
for i in range(1000):
    kind = i % 10
    if kind < 6:
        target, expected = "?" + pages[(i * 7) % len(pages)], 200
    elif kind < 8:
        target, expected = "?" + others[(i * 3) % len(others)], 200
    elif kind == 8:
        target, expected = "?search=" + urllib.parse.quote(words[i % len(words)]), 200
    else:
        target, expected = "?999999", 404
    status = get(target)[0]
    failed += status != expected
after = rss_kib()
print(f"1000 requests: {1000 - failed} answered as expected; RSS {before / 1024:.1f} MiB before, "
      f"{after / 1024:.1f} MiB after ({(after - before) / 1024:+.2f} MiB)")
PYTHON
