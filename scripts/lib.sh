# Shared by the scripts: install missing Debian packages, configure and build.
set -euo pipefail
TAVRIN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TAVRIN_BUILD="${TAVRIN_BUILD:-$TAVRIN_ROOT/build}"

TAVRIN_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev zlib1g-dev libdeflate-dev libzip-dev libbenchmark-dev zip unzip python3 libboost-dev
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

# The sanitizer build: clang with AddressSanitizer, UndefinedBehaviorSanitizer and
# libFuzzer, without Qt, for the core's tests and the fuzzers of fuzz/.
TAVRIN_ASAN_BUILD="${TAVRIN_ASAN_BUILD:-$TAVRIN_ROOT/build-asan}"
TAVRIN_ASAN_PACKAGES=(clang-14 libclang-rt-14-dev)

build_sanitized() {
  ensure_packages "${TAVRIN_PACKAGES[@]}" "${TAVRIN_ASAN_PACKAGES[@]}"
  if [ ! -f "$TAVRIN_ASAN_BUILD/build.ninja" ]; then
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$TAVRIN_ROOT" -B "$TAVRIN_ASAN_BUILD" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
      -DTAVRIN_SANITIZE=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON "${launcher[@]}" >/dev/null
  fi
  cmake --build "$TAVRIN_ASAN_BUILD" -j "$(nproc)" "$@"
}
