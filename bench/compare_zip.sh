#!/usr/bin/env bash
# Times `tvx build` side by side with `zip -6 -r -q` and with `tar -cf - DIR | pigz -6 -p 2`
# over exactly the bytes the build packed, in one hyperfine run, and measures the build's
# peak resident memory.
#
# Usage: bench/compare_zip.sh [START_PAGE [--web-links] [--types FILE_TYPES]] [--runs N]
#
# Without a start page it packs the Python 3.11 documentation
# (/usr/share/doc/python3.11/html/index.html) with --web-links and JavaScript and SVG
# files admitted. With a start page, the build reads references as files unless
# --web-links is given, and admits the project's default file types unless --types
# names others (the project's `Dateitypen`, e.g. 1JS/1SVG/1WAV/1MID/0TXT/0ZIP/0MP3/0RTF/0EXE).
# --runs sets how many timed runs each command gets (default 10, after 2 warm-ups).
# shellcheck source-path=SCRIPTDIR source=../scripts/lib.sh
source "$(dirname "$0")/../scripts/lib.sh"

usage() { sed -n '5,12s/^# \{0,1\}//p' "$0" >&2; exit 2; }

DEFAULT_START=/usr/share/doc/python3.11/html/index.html
START=""
WEB_LINKS=()
TYPES=""
RUNS=10
while [ $# -gt 0 ]; do
  case "$1" in
    --web-links) WEB_LINKS=(--web-links) ;;
    --types) [ $# -ge 2 ] || usage; TYPES="$2"; shift ;;
    --runs) [ $# -ge 2 ] || usage; RUNS="$2"; shift ;;
    -h|--help) usage ;;
    -*) echo "Unknown option: $1" >&2; usage ;;
    *) [ -z "$START" ] || usage; START="$1" ;;
  esac
  shift
done

ensure_packages hyperfine zip pigz tar python3 time
if [ -z "$START" ]; then
  ensure_packages python3.11-doc
  START="$DEFAULT_START"
  WEB_LINKS=(--web-links)
  TYPES="${TYPES:-1JS/1SVG/1WAV/1MID/0TXT/0ZIP/0MP3/0RTF/0EXE}"
fi
[ -f "$START" ] || { echo "No such start page: $START" >&2; exit 2; }
START="$(realpath "$START")"
build_all >/dev/null

TVX="$TAVRIN_BUILD/bin/tvx"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tavrin-bench.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
PROJECT="$WORK/bench.tvp"
OUTPUT="$WORK/bench.tvx"
ENTRIES="$WORK/entries"
ARCHIVE="$WORK/entries.zip"
TARBALL="$WORK/entries.tar.gz"

SET_TYPES=()
[ -n "$TYPES" ] && SET_TYPES=(--set "Dateitypen=$TYPES")
"$TVX" project new "$PROJECT" --start "$START" --output "$OUTPUT" --type 1 "${SET_TYPES[@]}" >/dev/null

echo "==> Building $START once" >&2
"$TVX" build "${WEB_LINKS[@]}" "$PROJECT"

# The entries' contents, one file each: exactly what the build compressed.
mkdir "$ENTRIES"
python3 "$TAVRIN_ROOT/tests/tools/check_output.py" "$OUTPUT" --dump "$ENTRIES" >/dev/null
ENTRY_COUNT=$(find "$ENTRIES" -type f | wc -l)
ENTRY_BYTES=$(find "$ENTRIES" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
echo "==> $ENTRY_COUNT entries, $ENTRY_BYTES bytes of content; output $(stat -c %s "$OUTPUT") bytes" >&2

q() { printf '%q' "$1"; }
TVX_COMMAND="$(q "$TVX") build ${WEB_LINKS[*]} $(q "$PROJECT")"
ZIP_COMMAND="cd $(q "$WORK") && zip -6 -r -q $(q "$ARCHIVE") entries"
PIGZ_COMMAND="cd $(q "$WORK") && tar -cf - entries | pigz -6 -p 2 > $(q "$TARBALL")"

echo "==> Timing all three, $RUNS runs each" >&2
hyperfine --warmup 2 --runs "$RUNS" --export-json "$WORK/times.json" \
  --prepare "rm -f $(q "$OUTPUT")" --command-name "tvx build" "$TVX_COMMAND" \
  --prepare "rm -f $(q "$ARCHIVE")" --command-name "zip -6 -r -q" "$ZIP_COMMAND" \
  --prepare "rm -f $(q "$TARBALL")" --command-name "tar | pigz -6 -p 2" "$PIGZ_COMMAND" >&2

echo "==> Peak memory of one tvx build" >&2
rm -f "$OUTPUT"
/usr/bin/time -v -o "$WORK/time.txt" "$TVX" build "${WEB_LINKS[@]}" "$PROJECT" 2>"$WORK/build.log" ||
  { cat "$WORK/build.log" >&2; exit 1; }

python3 - "$WORK/times.json" "$WORK/time.txt" "$ARCHIVE" "$TARBALL" "$OUTPUT" <<'PY'
import json, os, re, sys
times, memory, archive, tarball, output = sys.argv[1:]
medians = {r["command"]: r["median"] for r in json.load(open(times))["results"]}
tvx, zip_, pigz = medians["tvx build"], medians["zip -6 -r -q"], medians["tar | pigz -6 -p 2"]
peak_kib = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", open(memory).read()).group(1))
print("tvx build median:     %.3f s  (output %d bytes)" % (tvx, os.path.getsize(output)))
print("zip -6 -r -q median:  %.3f s  (archive %d bytes)" % (zip_, os.path.getsize(archive)))
print("tar | pigz median:    %.3f s  (archive %d bytes)" % (pigz, os.path.getsize(tarball)))
print("ratio tvx / zip:      %.2f" % (tvx / zip_))
print("ratio tvx / pigz:     %.2f" % (tvx / pigz))
print("tvx build peak RSS:   %.1f MiB" % (peak_kib / 1024))
PY
