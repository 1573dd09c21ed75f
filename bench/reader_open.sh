#!/usr/bin/env bash
# How fast the reader shows a document's start page, and how much memory it needs, for
# the Python 3.11 documentation and for a document of a small page with one 100 MiB
# picture that the page does not show. The reader should show the start page within
# 1.5 s, and its memory should not grow with the document's size.
#
# Usage: bench/reader_open.sh [RUNS]    (default 5)
# shellcheck source-path=SCRIPTDIR source=../scripts/lib.sh
source "$(dirname "$0")/../scripts/lib.sh"

RUNS="${1:-5}"
case "$RUNS" in
  ''|*[!0-9]*) sed -n '7s/^# //p' "$0" >&2; exit 2 ;;
esac
ensure_packages python3.11-doc time xvfb xauth
build_all >/dev/null

TVX="$TAVRIN_BUILD/bin/tvx"
VIEWER="$TAVRIN_BUILD/bin/TvxView.exe"
[ -x "$VIEWER" ] || { echo "TvxView.exe was not built (Qt 6 WebEngine missing?)" >&2; exit 1; }
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tavrin-reader.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

"$TVX" project new "$WORK/py.tvp" --start /usr/share/doc/python3.11/html/index.html --output "$WORK/py.tvx" \
  --type 1 --set Dateitypen=1JS/1SVG >/dev/null
"$TVX" build --web-links "$WORK/py.tvp" 2>/dev/null
mkdir "$WORK/big"
printf '<html><head><title>Small page</title></head><body><p>A page. <a href="film.png">film</a></p></body></html>' \
  >"$WORK/big/index.htm"
head -c $((100 * 1024 * 1024)) /dev/urandom >"$WORK/big/film.png"
"$TVX" project new "$WORK/big.tvp" --start "$WORK/big/index.htm" --output "$WORK/big.tvx" --type 1 >/dev/null
"$TVX" build "$WORK/big.tvp" 2>/dev/null

# Prints the median time to the loaded start page and the reader's peak resident memory.
measure() {
  local name="$1" file="$2" times=() rss=0
  for _ in $(seq "$RUNS"); do
    line=$(QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu QTWEBENGINE_DISABLE_SANDBOX=1 \
      xvfb-run -a -s '-screen 0 1280x1024x24' /usr/bin/time -f 'RSS %M' -o "$WORK/time.txt" \
      "$VIEWER" --screenshot "$WORK/shot.png" "$file" 2>/dev/null) || { echo "$name: the reader failed" >&2; exit 1; }
    # The line of the page shown (the window's set-up comes first): address, title, time.
    times+=("$(printf '%s\n' "$line" | grep -m1 '^tvx:' | cut -f3)")
    r=$(sed -n 's/^RSS //p' "$WORK/time.txt")
    [ "$r" -gt "$rss" ] && rss=$r
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (RUNS + 1) / 2 ))p")
  printf '%-28s %6s ms to the start page (median of %s), peak RSS %s MiB (%s MiB document)\n' \
    "$name" "$median" "$RUNS" "$((rss / 1024))" "$(( $(stat -c %s "$file") / 1024 / 1024 ))"
}

measure "Python documentation" "$WORK/py.tvx"
measure "small page, 100 MiB picture" "$WORK/big.tvx"
