# Shared by the scripts: install missing Debian packages, configure and build.
set -euo pipefail
TAVRIN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TAVRIN_BUILD="${TAVRIN_BUILD:-$TAVRIN_ROOT/build}"

TAVRIN_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev zlib1g-dev libdeflate-dev libzip-dev libbenchmark-dev zip unzip python3 libcpp-httplib-dev
  qt6-base-dev qt6-webengine-dev qt6-translations-l10n libgl-dev xvfb xauth fonts-liberation
  dpkg-dev file man-db lintian desktop-file-utils appstream bash-completion)

# Installs the packages that are not installed yet; `apt-get update` runs at most once.
ensure_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

build_all() {
  ensure_packages "${TAVRIN_PACKAGES[@]}"
  cmake -S "$TAVRIN_ROOT" -B "$TAVRIN_BUILD" -G Ninja >/dev/null
  cmake --build "$TAVRIN_BUILD" -j "$(nproc)"
}
