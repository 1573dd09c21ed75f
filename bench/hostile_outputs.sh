#!/usr/bin/env bash
# Makes outputs designed to blow up their readers (bench/hostile_outputs.cc, with the
# tests' own encoder) and prints the peak resident memory and the time of `tvx list`
# and `tvx verify` on each; then of the reader (TvxView.exe --screenshot) on the
# sample document and on each hostile output. Targets: each tvx run below 64 MiB and
# 2 s, except the "smallest" document, which is sound and is read whole; the reader
# at most 64 MiB above what the sample costs it.
#   empty-rows:  30 MiB, a directory that goes on with millions of empty rows ("|||...")
#   dense-rows:  30 MiB, rows one byte apart, far more than the archives can fill
#   markers:     30 MiB of settings-block markers with plausible numbers
#   smallest:    30 MiB of sound entries, each the smallest sound archive
#
# Usage: bench/hostile_outputs.sh [KIND...]    (default: all of them)
# shellcheck source-path=SCRIPTDIR source=../scripts/lib.sh
source "$(dirname "$0")/../scripts/lib.sh"

TARGET_MIB=64
TARGET_SECONDS=2
KINDS=("$@")
[ ${#KINDS[@]} -eq 0 ] && KINDS=(empty-rows dense-rows markers smallest)

ensure_packages time libzip-dev xvfb xauth
cmake -S "$TAVRIN_ROOT" -B "$TAVRIN_BUILD" -G Ninja >/dev/null
targets=(tvx tavrin_hostile_outputs)
grep -q '^build bin/TvxView.exe' "$TAVRIN_BUILD/build.ninja" 2>/dev/null && targets+=(TvxView)
cmake --build "$TAVRIN_BUILD" --target "${targets[@]}" >/dev/null
TVX="$TAVRIN_BUILD/bin/tvx"
MAKER="$TAVRIN_BUILD/bin/tavrin_hostile_outputs"
VIEWER="$TAVRIN_BUILD/bin/TvxView.exe"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tavrin-hostile-outputs.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

# Runs a command under /usr/bin/time; prints "PEAK_KIB SECONDS STATUS".
measure() {
  local status=0
  /usr/bin/time -f '%M %e' -o "$WORK/time.txt" "$@" >/dev/null 2>&1 || status=$?
  # time adds a line of its own when the command fails.
  printf '%s %s\n' "$(tail -1 "$WORK/time.txt")" "$status"
}

verdict() {  # KIND PEAK_KIB SECONDS
  if [ "$1" = smallest ]; then
    echo "sound, read whole; no target"
    return
  fi
  awk -v kib="$2" -v s="$3" -v mib="$TARGET_MIB" -v secs="$TARGET_SECONDS" \
    'BEGIN { print ((kib / 1024 < mib && s < secs) ? "within" : "ABOVE") " " mib " MiB, " secs " s" }'
}

for kind in "${KINDS[@]}"; do
  "$MAKER" "$kind" "$WORK/$kind.tvx"
  for command in list verify; do
    read -r kib seconds status < <(measure "$TVX" "$command" "$WORK/$kind.tvx")
    printf '%-11s tvx %-6s peak RSS %7.1f MiB  time %5.2f s  exit %s  (%s)\n' "$kind" "$command" \
      "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" "$seconds" "$status" "$(verdict "$kind" "$kib" "$seconds")"
  done
done

[ -x "$VIEWER" ] || { echo "TvxView.exe was not built (Qt 6 WebEngine missing?): the reader is not measured" >&2; exit 0; }
"$TVX" project new "$WORK/sample.tvp" --start "$TAVRIN_ROOT/examples/sample/index.htm" --output "$WORK/sample.tvx" \
  --type 1 --set Dateitypen=1WAV/1MID/1TXT/0ZIP/0MP3/0RTF/0EXE >/dev/null
"$TVX" build "$WORK/sample.tvp" 2>/dev/null
reader() {
  QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu QTWEBENGINE_DISABLE_SANDBOX=1 TAVRIN_PASSWORD=x \
    measure xvfb-run -a -s '-screen 0 1280x1024x24' /usr/bin/time -f '%M %e' -o "$WORK/reader.txt" \
    "$VIEWER" --screenshot "$WORK/shot.png" "$1" >/dev/null
  # The reader's own figures, not those of xvfb-run.
  printf '%s\n' "$(tail -1 "$WORK/reader.txt")"
}
read -r sample_kib sample_seconds < <(reader "$WORK/sample.tvx")
printf 'the reader on the sample:       peak RSS %7.1f MiB  time %5.2f s\n' \
  "$(awk -v k="$sample_kib" 'BEGIN { print k / 1024 }')" "$sample_seconds"
for kind in "${KINDS[@]}"; do
  read -r kib seconds < <(reader "$WORK/$kind.tvx")
  printf 'the reader on %-11s       peak RSS %7.1f MiB  time %5.2f s  (%+.1f MiB against the sample; target at most +%s)\n' \
    "$kind:" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" "$seconds" \
    "$(awk -v k="$kib" -v s="$sample_kib" 'BEGIN { print (k - s) / 1024 }')" "$TARGET_MIB"
done
