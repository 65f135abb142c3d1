# Shared by scripts/build-windows and scripts/test-windows: where the Windows
# build keeps its libraries and what it needs from Debian.
# shellcheck shell=bash

# Debian's packages for the cross build, the installer and the tests under wine.
windows_packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
  nsis wine64 wine qt6-shadertools-dev qt6-shader-baker dpkg-dev
  autoconf automake libtool make cmake ninja-build pkg-config xz-utils
  xvfb xauth x11-utils x11-apps netpbm python3-pyftpdlib osslsigncode openssl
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

# apt-get source needs a deb-src line for the archive the machine installs from.
ensure_deb_src() {
  [ -n "$(source_version qt6-base)" ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  local list=/etc/apt/sources.list.d/norvane-deb-src.sources
  echo "Adding the Debian source archive ($list)"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -n '/^Types:.*deb/,/^$/p' /etc/apt/sources.list.d/debian.sources \
      | sed 's/^Types:.*/Types: deb-src/' | "${sudo[@]}" tee "$list" >/dev/null
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
      | "${sudo[@]}" tee /etc/apt/sources.list.d/norvane-deb-src.list >/dev/null
  fi
  "${sudo[@]}" apt-get update -q
  [ -n "$(source_version qt6-base)" ] || { echo "apt knows no source of qt6-base" >&2; exit 1; }
}


# A seed of the libraries: NORVANE_WINDOWS_SEED names a folder holding
# prefix-<key>.tar.xz, a prefix folder built on another machine and packed
# with `tar -cf - prefix-<key> | xz`. Prints the seed for this prefix, or
# nothing.
windows_seed() {
  local prefix=$1 file
  [ -n "$prefix" ] && [ -n "${NORVANE_WINDOWS_SEED:-}" ] || return 0
  file=$NORVANE_WINDOWS_SEED/$(basename "$prefix").tar.xz
  [ -f "$file" ] && echo "$file"
  return 0
}

# Why there is no seed for this prefix, in one sentence.
windows_no_seed_reason() {
  local prefix=$1 seeds
  if [ -z "${NORVANE_WINDOWS_SEED:-}" ]; then
    echo "NORVANE_WINDOWS_SEED names no seed folder"
    return 0
  elif [ ! -d "$NORVANE_WINDOWS_SEED" ]; then
    echo "the seed folder $NORVANE_WINDOWS_SEED does not exist"
    return 0
  fi
  seeds=$(cd "$NORVANE_WINDOWS_SEED" && ls prefix-*.tar.xz 2>/dev/null | tr '\n' ' ' || true)
  if [ -z "$seeds" ]; then
    echo "the seed folder $NORVANE_WINDOWS_SEED holds no prefix-<key>.tar.xz"
  elif [ -z "$prefix" ]; then
    echo "apt knows no Debian sources here, so the key of the libraries is unknown"
  else
    echo "$NORVANE_WINDOWS_SEED holds no $(basename "$prefix").tar.xz, only ${seeds% } (the key follows the Debian source versions, MinGW and the recipe)"
  fi
}

# Unpacks a seed into the cache as the prefix. The seed's text files name
# the folder it was built in; they are pointed at this one.
unpack_windows_seed() {
  local prefix=$1 seed=$2 name scratch old
  name=$(basename "$prefix")
  mkdir -p "$windows_cache"
  scratch=$(mktemp -d "$windows_cache/.seed-XXXXXX")
  if ! tar -xJf "$seed" -C "$scratch" || [ ! -f "$scratch/$name/.built-curl" ]; then
    rm -rf "$scratch"
    echo "The seed $seed is not a complete $name." >&2
    return 1
  fi
  old=$(sed -n 's/^prefix=//p' "$scratch/$name/lib/pkgconfig/sndfile.pc")
  if [ -n "$old" ] && [ "$old" != "$prefix" ]; then
    grep -rIlZF -- "$old" "$scratch/$name" | xargs -0 -r sed -i "s|$old|$prefix|g"
  fi
  # An unfinished build of the same libraries gives way.
  rm -rf "$prefix"
  mv "$scratch/$name" "$prefix"
  rm -rf "$scratch"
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
