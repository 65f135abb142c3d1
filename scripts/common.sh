# Shared by scripts/run and scripts/test: the packages the project needs on a
# Debian machine, and the build.
# shellcheck shell=bash

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Everything to build, run and test the tool.
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev libqt6opengl6-dev libgl-dev qt6-translations-l10n
  qt6-tools-dev qt6-l10n-tools
  libsndfile1-dev libcurl4-openssl-dev
  sox libsox-fmt-mp3 pulseaudio python3-pyftpdlib
  python3-markdown
  xvfb xauth xdg-utils iproute2 util-linux fonts-dejavu-core
  fusefat dosfstools
  desktop-file-utils appstream dpkg-dev
  clang libclang-rt-14-dev
)

ensure_packages() {
  local missing=()
  local p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" \
    || { "${sudo[@]}" apt-get update && "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
           apt-get install -y --no-install-recommends "${missing[@]}"; }
}

# build DIR BUILD_TYPE [cmake options...]
build() {
  local dir=$1 type=$2
  shift 2
  cmake -S "$repo" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}
