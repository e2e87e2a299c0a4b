#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, only when some are missing.
#   tools/setup.sh          the plain build and its tests
#   tools/setup.sh clang    also clang with its sanitizer and libFuzzer runtimes (sanitize, fuzz jobs)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libpng-dev libstb-dev zlib1g-dev
  gcc-arm-none-eabi binutils-arm-none-eabi libnewlib-arm-none-eabi libstdc++-arm-none-eabi-newlib
  libmgba-dev libz80ex-dev libspectrum-dev fuse-emulator-utils
  pasmo opense-basic
  # .zip archives in the builder: zlib for the Linux and the Windows programs; Info-ZIP's zip
  # writes archives for the tests.
  zlib1g-dev libz-mingw-w64-dev zip
  # TMB.exe and tmb.exe: the mingw-w64 cross compiler (the -posix one alone: the meta package
  # pulls a second, unused twin) and Wine in a virtual X display for the GUI tests.
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 fonts-wine xvfb
)

[ "${1:-}" = clang ] && packages+=(clang libclang-rt-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another install on this machine may hold the package lock: wait for it rather than fail.
wait_lock=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${wait_lock[@]}" update -qq
$sudo apt-get "${wait_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
