#!/usr/bin/env bash
# Makes the Debian packages of a build tree (BUILD_DIR) into a folder of its own and checks
# them: their contents against the install rules, their control fields, the manual pages,
# the shell completion, the desktop entry, the metainfo and lintian.
set -euo pipefail
build=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
tools=$(ls "$work"/tavrin-tools_*.deb)
app=$(ls "$work"/tavrin_*.deb)

# Contents: exactly what the install rules put into each package.
contents() { dpkg-deb -c "$1" | awk '{print $6}' | grep -v '/$' | sed 's|^\./||' | sort; }
expect_tools="usr/bin/tvx
usr/lib/tavrin/Branding/qmark.gif
usr/lib/tavrin/expirationmessage.html
usr/lib/tavrin/tvx
usr/share/bash-completion/completions/tvx
usr/share/doc/tavrin-tools/changelog.gz
usr/share/doc/tavrin-tools/copyright
usr/share/man/man1/tvx.1.gz"
[ "$(contents "$tools")" = "$expect_tools" ] || fail "tavrin-tools holds: $(contents "$tools")"
expect_app="usr/bin/Tavrin
usr/bin/TvxView.exe
usr/lib/tavrin/HELP.TVX
usr/lib/tavrin/HILFE.TVX
usr/lib/tavrin/Tavrin
usr/lib/tavrin/TvxView.exe
usr/lib/tavrin/TvxView.stripped
usr/share/applications/tavrin.desktop
usr/share/doc/tavrin/changelog.gz
usr/share/doc/tavrin/copyright
usr/share/icons/hicolor/128x128/apps/tavrin.png
usr/share/icons/hicolor/16x16/apps/tavrin.png
usr/share/icons/hicolor/256x256/apps/tavrin.png
usr/share/icons/hicolor/32x32/apps/tavrin.png
usr/share/icons/hicolor/48x48/apps/tavrin.png
usr/share/icons/hicolor/64x64/apps/tavrin.png
usr/share/icons/hicolor/scalable/apps/tavrin.svg
usr/share/man/man1/Tavrin.1.gz
usr/share/man/man1/TvxView.exe.1.gz
usr/share/metainfo/tavrin.metainfo.xml
usr/share/mime/packages/tavrin.xml"
[ "$(contents "$app")" = "$expect_app" ] || fail "tavrin holds: $(contents "$app")"

# The tools need no Qt, and their server no TLS or compression library; the application
# needs the tools of its own version.
dpkg-deb -f "$tools" Depends | grep -qi qt && fail "tavrin-tools depends on Qt: $(dpkg-deb -f "$tools" Depends)"
dpkg-deb -f "$tools" Depends | grep -Eqi 'libssl|brotli' &&
  fail "tavrin-tools depends on TLS or brotli: $(dpkg-deb -f "$tools" Depends)"
dpkg-deb -f "$app" Depends | grep -q 'tavrin-tools (= ' || fail "tavrin does not depend on tavrin-tools"
dpkg-deb -f "$app" Depends | grep -q 'libqt6webenginewidgets6' || fail "tavrin lacks its WebEngine dependency"

# Manual pages render without a warning; their icons come in every size.
dpkg-deb -x "$tools" "$work/root"
dpkg-deb -x "$app" "$work/root"
for page in "$work"/root/usr/share/man/man1/*.1.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done
for size in 16 32 48 64 128 256; do
  got=$(file -b "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/tavrin.png")
  [[ $got == "PNG image data, $size x $size,"* ]] || fail "icon ${size}: $got"
done

# The completion offers the commands, and .tvp files (and folders) after "build".
mkdir "$work/files"
completion=$(cd "$work/files" && touch a.tvp b.tvx && bash -c '
  source /usr/share/bash-completion/bash_completion
  source "'"$work"'/root/usr/share/bash-completion/completions/tvx"
  COMP_WORDS=(tvx b); COMP_CWORD=1; COMP_LINE="tvx b"; COMP_POINT=5; _tvx; echo "${COMPREPLY[*]}"
  COMP_WORDS=(tvx build ""); COMP_CWORD=2; COMP_LINE="tvx build "; COMP_POINT=10; _tvx; echo "${COMPREPLY[*]}"')
[ "$completion" = $'build\na.tvp' ] || fail "completion gave: $completion"

desktop-file-validate "$source_dir/resources/desktop/tavrin.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$source_dir/resources/desktop/tavrin.metainfo.xml" >/dev/null || fail "metainfo"
lintian_errors=$(lintian "$tools" "$app" 2>/dev/null | grep '^E:' || true)
[ -z "$lintian_errors" ] || fail "lintian: $lintian_errors"

[ "$failures" -eq 0 ] && echo "packages OK: $(basename "$tools") $(basename "$app")"
exit "$failures"
