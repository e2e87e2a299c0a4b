#!/usr/bin/env bash
# Packs the built programs into the two release archives.
#   tools/dist/pack.sh BUILD_DIR OUT_DIR
# OUT_DIR/tamberlin-VERSION-windows.zip      TMB.exe, tmb.exe, TMB.INI, README.txt, the licences
# OUT_DIR/tamberlin-VERSION-linux-x86_64.tar.gz   tmb, tmb.gba, TMB.INI, README.txt, the licences
# VERSION is the project version the build was configured with. Text files in the Windows zip
# get CR LF line ends.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
bin=$build/bin

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "pack.sh: no project version in $build/CMakeCache.txt" >&2; exit 1; }
for f in tmb tmb.gba TMB.exe tmb.exe; do
  [ -f "$bin/$f" ] || { echo "pack.sh: $bin/$f is missing: build first (the Windows programs need TMB_WINDOWS=ON)" >&2; exit 1; }
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }

# The files both archives share, with the version in the README.
common() {  # folder, line-end converter
  local dir=$1 copy=$2
  mkdir -p "$dir"
  sed "s/@VERSION@/$version/g" "$source/tools/dist/README.txt" >"$stage/README.txt"
  $copy "$stage/README.txt" "$dir/README.txt"
  $copy "$source/LICENSE" "$dir/LICENSE.txt"
  $copy "$source/THIRD-PARTY.md" "$dir/THIRD-PARTY.md"
  $copy "$source/builder/data/TMB.INI" "$dir/TMB.INI"
}

windows=tamberlin-$version-windows
common "$stage/$windows" crlf
cp "$bin/TMB.exe" "$bin/tmb.exe" "$stage/$windows/"
rm -f "$out/$windows.zip"
(cd "$stage" && cmake -E tar cf "$out/$windows.zip" --format=zip "$windows")

linux=tamberlin-$version-linux-x86_64
common "$stage/$linux" cp
cp "$bin/tmb" "$bin/tmb.gba" "$stage/$linux/"
chmod 755 "$stage/$linux/tmb"
chmod 644 "$stage/$linux/tmb.gba"
rm -f "$out/$linux.tar.gz"
(cd "$stage" && tar czf "$out/$linux.tar.gz" --owner=0 --group=0 "$linux")

echo "Wrote $out/$windows.zip"
echo "Wrote $out/$linux.tar.gz"
