#!/usr/bin/env bash
# Builds sites made to blow up the build's memory and prints the peak resident memory
# of each build (with a link report written to a file). Each should stay below 150 MiB.
#   deep:    a 5 MB start page of 476,000 references to a missing file, in a folder
#            3,000 characters deep
#   deep-distinct: the same with a different missing name in every reference
#   no-gt:   a 50 MB page of references without any ">"
#   open-quote: a 50 MB page that is one quoted value left open
#
# Usage: bench/hostile_memory.sh [SITE...]    (default: all of them)
# shellcheck source-path=SCRIPTDIR source=../scripts/lib.sh
source "$(dirname "$0")/../scripts/lib.sh"

TARGET_MIB=150
SITES=("$@")
[ ${#SITES[@]} -eq 0 ] && SITES=(deep deep-distinct no-gt open-quote)

ensure_packages python3 time
if [ -z "${TVX:-}" ]; then  # TVX=PROGRAM measures another build of tvx
  cmake -S "$TAVRIN_ROOT" -B "$TAVRIN_BUILD" -G Ninja >/dev/null
  cmake --build "$TAVRIN_BUILD" --target tvx >/dev/null
  TVX="$TAVRIN_BUILD/bin/tvx"
fi
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tavrin-hostile.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

# Writes the start page of site $1 into folder $2 and prints its path.
make_site() {
  python3 - "$1" "$2" <<'PY'
import os, sys
site, root = sys.argv[1], sys.argv[2]
folder = root
if site.startswith("deep"):
    folder = os.path.join(root, *(["d" * 99] * 30))  # 30 x 100 = 3,000 characters
os.makedirs(folder, exist_ok=True)
page = os.path.join(folder, "index.htm")
with open(page, "wb") as f:
    if site == "deep":
        f.write(b"<a href=x>" * 476000)
    elif site == "deep-distinct":
        f.write(b"".join(b"<a href=%x>" % i for i in range(476000)))
    elif site == "no-gt":
        f.write(b"<a href=x " * 5000000)
    elif site == "open-quote":
        f.write(b'<a href="' + b"x" * 50000000)
    else:
        sys.exit("unknown site " + site)
print(page)
PY
}

for site in "${SITES[@]}"; do
  dir="$WORK/$site"
  page="$(make_site "$site" "$dir")"
  "$TVX" project new "$dir/p.tvp" --start "$page" --output "$dir/out.tvx" --type 1 --set LeistenNav=0 >/dev/null
  status=0
  /usr/bin/time -v -o "$dir/time.txt" "$TVX" build --report "$dir/links.tsv" "$dir/p.tvp" 2>"$dir/build.log" ||
    status=$?
  python3 - "$site" "$dir/time.txt" "$dir/links.tsv" "$status" "$TARGET_MIB" <<'PY'
import os, re, sys
site, times, report, status, target = sys.argv[1], open(sys.argv[2]).read(), sys.argv[3], sys.argv[4], float(sys.argv[5])
peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", times).group(1)) / 1024
clock = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (\S+)", times).group(1)
size = os.path.getsize(report) / 2**20 if os.path.exists(report) else 0
print("%-14s peak RSS %7.1f MiB (%s %g MiB)  time %s  exit %s  report %.1f MiB"
      % (site, peak, "below" if peak < target else "ABOVE", target, clock, status, size))
PY
  [ "$status" -eq 0 ] || tail -3 "$dir/build.log" >&2
  rm -rf "$dir"
done
