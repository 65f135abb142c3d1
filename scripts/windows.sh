# Shared by scripts/build-windows and scripts/test-windows: where the Windows
# build keeps its libraries and what it needs from Debian.
# shellcheck shell=bash

# Debian's packages for the cross build, the installer and the tests under wine.
windows_packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
  nsis wine64 wine qt6-shadertools-dev qt6-shader-baker dpkg-dev
  autoconf automake libtool make cmake ninja-build pkg-config xz-utils
  xvfb xauth x11-utils x11-apps netpbm python3-pyftpdlib
)

# Debian source packages built for Windows, in build order.
windows_sources=(qt6-base qt6-multimedia libmad sox libsndfile curl)

# Raised whenever the way a library is built changes, so a cache built the old
# way is not reused.
windows_recipe=1

windows_cache=${NORVANE_WINDOWS_CACHE:-$HOME/.cache/norvane-windows}

# Version of the source package apt-get source fetches.
source_version() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -n 1
}

# The prefix of the libraries, keyed by the versions that went into it. Prints
# nothing when the sources are not known to apt (no deb-src line yet).
windows_prefix() {
  local key="r$windows_recipe" s v
  for s in "${windows_sources[@]}"; do
    v=$(source_version "$s")
    [ -n "$v" ] || return 0
    key+=" $s=$v"
  done
  key+=" mingw=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix 2>/dev/null)"
  echo "$windows_cache/prefix-$(printf '%s' "$key" | sha256sum | cut -c1-12)"
}

# The tool's Windows build tree and its staged programs.
windows_build=$repo/build-windows
windows_stage=$windows_build/stage

ensure_windows_packages() {
  local missing=() p sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  for p in "${windows_packages[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}
