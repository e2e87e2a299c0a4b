#!/usr/bin/env bash
# The release archives: packs them from BUILD_DIR, unpacks both, checks their file lists, that
# the programs in them start, and that they are the ones the build wrote.
#   tools/dist/dist_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
work=$build/dist-test
rm -rf "$work"
mkdir -p "$work/out" "$work/unpacked"
status=0
fail() { echo "FAIL $*"; status=1; }
pass() { echo "PASS $*"; }

"$here/pack.sh" "$build" "$work/out" >"$work/pack.log" 2>&1 || { cat "$work/pack.log"; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
zip=$work/out/tamberlin-$version-windows.zip
tgz=$work/out/tamberlin-$version-linux-x86_64.tar.gz
[ "$(cd "$work/out" && ls | sort)" = "$(printf '%s\n' "$(basename "$tgz")" "$(basename "$zip")" | sort)" ] \
  || fail "build/dist holds the two archives named with version $version: $(ls "$work/out")"

listed() {  # wanted folder, files...; reads the archive's names on stdin
  local top=$1
  shift
  diff <(grep -v '/$' | sort) <(printf "$top/%s\n" "$@" | sort)
}
if unzip -Z1 "$zip" | listed "tamberlin-$version-windows" LICENSE.txt README.txt THIRD-PARTY.md TMB.INI TMB.exe tmb.exe; then
  pass "windows_zip_files"
else
  fail "windows_zip_files"
fi
if tar tzf "$tgz" | listed "tamberlin-$version-linux-x86_64" LICENSE.txt README.txt THIRD-PARTY.md TMB.INI tmb tmb.gba; then
  pass "linux_tar_files"
else
  fail "linux_tar_files"
fi

(cd "$work/unpacked" && unzip -q "$zip" && tar xzf "$tgz")
win=$work/unpacked/tamberlin-$version-windows
lin=$work/unpacked/tamberlin-$version-linux-x86_64

# Linux: the command starts, the image is the build's, the settings carry the presets.
if "$lin/tmb" --help >"$work/help.out" 2>&1 && grep -q "tmb create" "$work/help.out"; then
  pass "linux_tmb_starts"
else
  fail "linux_tmb_starts: $(head -3 "$work/help.out")"
fi
[ -x "$lin/tmb" ] || fail "tmb is executable"
cmp -s "$lin/tmb.gba" "$build/bin/tmb.gba" || fail "tmb.gba is the built emulator image"
for ini in "$lin/TMB.INI" "$win/TMB.INI"; do
  grep -q '^\[Control_Kempston\]' "$ini" || fail "$ini carries the control presets"
done
grep -q $'\r$' "$win/README.txt" || fail "the Windows README has CR LF line ends"
grep -q "Tamberlin $version" "$lin/README.txt" || fail "the README names version $version"
grep -q "OpenSE BASIC" "$lin/THIRD-PARTY.md" || fail "THIRD-PARTY.md names the ROM"

# Windows: TMB.exe from the zip opens its window and closes (the GUI driver's first start, and
# its check that the embedded image is the build's), and tmb.exe answers --help.
if TMB_GUI_EXE=$win/TMB.exe "$here/../../builder/ui/tests/run_gui_tests.sh" "$build" "$here/../../builder/data/TMB.INI" \
     first_start carries_emulator_image >"$work/gui.out" 2>&1; then
  pass "windows_tmb_gui_starts"
else
  fail "windows_tmb_gui_starts"; tail -20 "$work/gui.out"
fi
export WINEPREFIX=$build/wine WINEDEBUG=-all
(cd "$win" && wine ./tmb.exe --help >"$work/help-win.out" 2>&1 </dev/null) || true
wineserver -k >/dev/null 2>&1 || true
if grep -q "tmb create" "$work/help-win.out"; then
  pass "windows_tmb_exe_starts"
else
  fail "windows_tmb_exe_starts: $(head -3 "$work/help-win.out")"
fi
exit $status
