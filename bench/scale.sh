#!/usr/bin/env bash
# Builds two generated sites of pages of one shape, a small one and one ten times its
# size, and prints both build times (the median of a few runs), their ratio and each
# build's peak resident memory. A build whose cost grows with the site's size alone
# takes ten times as long for ten times the pages.
#
# Usage: bench/scale.sh [SMALL_PAGES [LARGE_PAGES]] [--runs N]   (default 2000 20000, 3 runs)
#
# Every page links on to the next three pages and back to the start page, shows two of
# 40 shared pictures and takes one of 4 shared stylesheets, each of which names a
# picture by url(...). Pages lie in folders of 500.
# shellcheck source-path=SCRIPTDIR source=../scripts/lib.sh
source "$(dirname "$0")/../scripts/lib.sh"

usage() { sed -n '7s/^# //p' "$0" >&2; exit 2; }

SIZES=()
RUNS=3
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) [ $# -ge 2 ] || usage; RUNS="$2"; shift ;;
    -h|--help) usage ;;
    *[!0-9]*|'') usage ;;
    *) SIZES+=("$1") ;;
  esac
  shift
done
[ ${#SIZES[@]} -le 2 ] || usage
SMALL="${SIZES[0]:-2000}"
LARGE="${SIZES[1]:-20000}"
case "$RUNS" in ''|*[!0-9]*|0) usage ;; esac

ensure_packages python3 time
build_all >/dev/null

TVX="$TAVRIN_BUILD/bin/tvx"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tavrin-scale.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

# Writes a site of $2 pages into folder $1.
generate_site() {
  python3 - "$1" "$2" <<'PY'
import os, sys
root, pages = sys.argv[1], int(sys.argv[2])
per_folder = 500
def folder(i): return "part%03d" % (i // per_folder)
def path(i): return "%s/page%05d.htm" % (folder(i), i)
os.makedirs(os.path.join(root, "img"))
os.makedirs(os.path.join(root, "css"))
for n in range(40):
    with open(os.path.join(root, "img", "pic%02d.gif" % n), "wb") as f:
        f.write(b"GIF89a" + bytes((n * 37 + k * 11) % 251 for k in range(600 + n * 50)))
for n in range(4):
    with open(os.path.join(root, "css", "style%d.css" % n), "w") as f:
        f.write("body { margin: 0 2em; background: #fff url(../img/pic%02d.gif) repeat-x; }\n" % n)
        f.write("h1 { font: 1.6em sans-serif; }\n" + "p.n%d { color: #333; }\n" * 20 % tuple(range(20)))
paragraph = ("<p>This page describes one of the parts of the collection in some detail, with the "
             "<em>terms</em> it uses and the <code>names</code> it defines.</p>\n")
for i in range(pages):
    os.makedirs(os.path.join(root, folder(i)), exist_ok=True)
    links = "".join('<li><a href="../%s">Page %d</a></li>\n' % (path(j % pages), j % pages)
                    for j in (i + 1, i + 2, i + 3))
    text = ('<!DOCTYPE html>\n<html><head><title>Page %d</title>\n'
            '<link rel="stylesheet" href="../css/style%d.css" type="text/css"></head>\n'
            '<body><h1>Page %d</h1>\n<img src="../img/pic%02d.gif" alt="">\n%s'
            '<img src="../img/pic%02d.gif" alt="">\n<ul>\n%s</ul>\n'
            '<p><a href="../index.htm">Start</a> <a href="#top">Top</a> '
            '<a href="https://example.org/page%d">Elsewhere</a></p></body></html>\n'
            % (i, i % 4, i, i % 40, paragraph * 8, (i * 7) % 40, links, i))
    with open(os.path.join(root, path(i)), "w") as f:
        f.write(text)
with open(os.path.join(root, "index.htm"), "w") as f:
    f.write('<html><body><h1>Start</h1><a href="%s">First page</a></body></html>\n' % path(0))
PY
}

# Builds the site in folder $1 $RUNS times; prints "median_seconds peak_kib entries".
time_builds() {
  local site="$1" project="$1.tvp" output="$1.tvx" times=() peak=0
  "$TVX" project new "$project" --start "$site/index.htm" --output "$output" --type 1 >/dev/null
  for _ in $(seq "$RUNS"); do
    rm -f "$output"
    /usr/bin/time -f '%e %M' -o "$WORK/time.txt" "$TVX" build "$project" 2>"$WORK/build.log" ||
      { cat "$WORK/build.log" >&2; exit 1; }
    read -r seconds kib <"$WORK/time.txt"
    times+=("$seconds")
    [ "$kib" -gt "$peak" ] && peak="$kib"
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  echo "$median $peak $(($("$TVX" list "$output" | wc -l) - 1))"
}

RESULTS=()
for pages in "$SMALL" "$LARGE"; do
  echo "==> Generating and building a site of $pages pages, $RUNS runs" >&2
  generate_site "$WORK/site$pages" "$pages"
  RESULTS+=("$(time_builds "$WORK/site$pages")")
  rm -rf "$WORK/site$pages" "$WORK/site$pages.tvx"
done

python3 - "$SMALL" "$LARGE" "${RESULTS[@]}" <<'PY'
import sys
small, large = int(sys.argv[1]), int(sys.argv[2])
(t1, m1, e1), (t2, m2, e2) = [tuple(float(x) for x in r.split()) for r in sys.argv[3:5]]
print("%6d pages: %.2f s, %d entries, peak RSS %.1f MiB" % (small, t1, e1, m1 / 1024))
print("%6d pages: %.2f s, %d entries, peak RSS %.1f MiB" % (large, t2, e2, m2 / 1024))
print("ratio of times:       %.2f  (pages %.0f times as many)" % (t2 / t1 if t1 > 0 else float("inf"), large / small))
PY
