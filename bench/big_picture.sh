#!/usr/bin/env bash
# Packs a site whose start page shows one large incompressible picture and prints the
# build's peak resident memory and its time. The build should stay below 100 MiB
# whatever the picture's size.
#
# Usage: bench/big_picture.sh [SIZE_MIB]    (default 256)
# shellcheck source-path=SCRIPTDIR source=../scripts/lib.sh
source "$(dirname "$0")/../scripts/lib.sh"

SIZE_MIB="${1:-256}"
case "$SIZE_MIB" in
  ''|*[!0-9]*) sed -n '6s/^# //p' "$0" >&2; exit 2 ;;
esac
TARGET_MIB=100

ensure_packages python3 time
build_all >/dev/null

TVX="$TAVRIN_BUILD/bin/tvx"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tavrin-picture.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
SITE="$WORK/site"
OUTPUT="$WORK/picture.tvx"
PICTURE_BYTES=$((SIZE_MIB * 1024 * 1024))

mkdir "$SITE"
cat >"$SITE/index.htm" <<'HTML'
<html><head><title>One large picture</title></head>
<body><h1>Panorama</h1><img src="panorama.png" alt="Panorama"></body></html>
HTML
head -c "$PICTURE_BYTES" /dev/urandom >"$SITE/panorama.png"
"$TVX" project new "$WORK/picture.tvp" --start "$SITE/index.htm" --output "$OUTPUT" --type 1 >/dev/null

echo "==> Building a site with one $SIZE_MIB MiB picture" >&2
/usr/bin/time -v -o "$WORK/time.txt" "$TVX" build "$WORK/picture.tvp" 2>"$WORK/build.log" ||
  { cat "$WORK/build.log" >&2; exit 1; }

# The output must hold the whole picture, or the figures would mean nothing.
python3 "$TAVRIN_ROOT/tests/tools/check_output.py" "$OUTPUT" >"$WORK/entries.txt" ||
  { cat "$WORK/entries.txt" >&2; exit 1; }
awk -F '\t' -v size="$PICTURE_BYTES" '$2 == "PANORAMA.PNG" && $3 == size { found = 1 } END { exit !found }' \
  "$WORK/entries.txt" || { echo "The output does not hold the whole picture:" >&2; cat "$WORK/entries.txt" >&2; exit 1; }

python3 - "$WORK/time.txt" "$OUTPUT" "$TARGET_MIB" <<'PY'
import os, re, sys
report, output, target = open(sys.argv[1]).read(), sys.argv[2], float(sys.argv[3])
peak_mib = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", report).group(1)) / 1024
clock = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (\S+)", report).group(1)
seconds = sum(float(part) * 60 ** i for i, part in enumerate(reversed(clock.split(":"))))
user = float(re.search(r"User time \(seconds\): (\S+)", report).group(1))
system = float(re.search(r"System time \(seconds\): (\S+)", report).group(1))
verdict = "below" if peak_mib < target else "ABOVE"
print("tvx build time:       %.2f s  (user %.2f s, system %.2f s; output %d bytes)"
      % (seconds, user, system, os.path.getsize(output)))
print("tvx build peak RSS:   %.1f MiB  (%s the target of %g MiB)" % (peak_mib, verdict, target))
PY
