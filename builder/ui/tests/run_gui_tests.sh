#!/usr/bin/env bash
# The GUI tests: TMB.exe under Wine in a virtual X display, driven by tmb_gui_driver.exe.
#   run_gui_tests.sh BUILD_DIR SHIPPED_TMB.INI [SCENARIO...]
# TMB_GUI_EXE=path drives another TMB.exe than BUILD_DIR/bin's (the one in a release archive).
# Uses its own Wine prefix in BUILD_DIR/wine (made once, quietly, without network) and its own
# Xvfb; screenshots go to BUILD_DIR/tests. Also checks that tmb.exe under Wine writes the same
# image as the Linux tmb.
set -euo pipefail
build=$(cd "$1" && pwd)
shipped=$2
shift 2  # the rest: scenario names, to run only those
bin=$build/bin
exe=${TMB_GUI_EXE:-$bin/TMB.exe}
shots=$build/tests
work=$build/gui-work
mkdir -p "$shots"
start=$(date +%s)

export WINEPREFIX=$build/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

log=$build/gui-tests.log
: >"$log"
say() { echo "$*" | tee -a "$log"; }

xvfb_pid=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and writes it once it accepts clients.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || { say "Xvfb did not start"; exit 1; }
export DISPLAY=:$(cat "$display_file")
rm -f "$display_file"

# Output of wine commands goes to files, never into a pipe: Wine's background processes
# inherit it and keep it open.
if [ ! -f "$WINEPREFIX/.tamberlin-ready" ]; then
  rm -rf "$WINEPREFIX"
  wineboot --init >>"$log" 2>&1 </dev/null
  wineserver -w
  # Debian's Wine looks for its fonts in the wrong place; without them captions show letters.
  cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  touch "$WINEPREFIX/.tamberlin-ready"
fi
# A virtual desktop as large as the display gives title bars without a window manager (and
# room for the windows at 150 %); a crash ends the program instead of waiting for a click.
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\r\n"Desktop"="Default"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\r\n"Default"="1024x768"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"LogPixels"=dword:00000060\r\n' >"$build/wine-settings.reg"
wine regedit "$build/wine-settings.reg" >>"$log" 2>&1 </dev/null
wineserver -w
wineserver -p
wine wineboot >>"$log" 2>&1 </dev/null
say "Wine ready after $(( $(date +%s) - start )) s"

winpath() { echo "Z:$1" | sed 's#/#\\#g'; }

# The fixture folders the scenarios expect (see scenarios.cpp).
rm -rf "$work"
mkdir -p "$work/first" "$work/games" "$work/main" "$work/pogo/plugins" "$work/pogo/theme" "$work/pogo/root"
cp "$build/samples/mover.sna" "$work/games/zeta.sna"
cp "$build/samples/tones.z80" "$work/games/alpha.z80"
cp "$build/samples/mover.sna" "$work/games/Mid.SNA"
cp "$build/samples/tapedemo.tzx" "$work/games/Demo.TZX"
echo "not a snapshot" >"$work/games/junk.sna"
echo "not a snapshot either" >"$work/games/notes.txt"
# A screen to preview: 8 x 8 cells, ink on the upper half; ink (column / 4) mod 8, paper 7 - ink,
# bright from cell row 12; then "JR $" to run. perl is part of every Debian.
perl -e '
  my @bitmap = (0) x 6144;
  for my $y (0..191) { for my $c (0..31) {
    my $at = (($y & 0xC0) << 5) | (($y & 7) << 8) | (($y & 0x38) << 2) | $c;
    $bitmap[$at] = ($y % 8) < 4 ? 0xFF : 0x00; } }
  my @attr;
  for my $r (0..23) { for my $c (0..31) {
    my $ink = int($c / 4) % 8; push @attr, ($r >= 12 ? 0x40 : 0) | ((7 - $ink) << 3) | $ink; } }
  print pack("C*", @bitmap, @attr, 0x18, 0xFE);
' >"$work/screen.bin"
"$bin/mksna" --org 0x4000 --pc 0x5B00 -o "$work/games/screen.sna" "$work/screen.bin" >/dev/null
# A Spectrum 128 .SNA (131,103 bytes) that shows page 7 (paging byte 0x18): that screen in page 7,
# page 5 all 0 (black); the pages after the 48K part in order, 1 3 4 6 7 (page 0 is at 0xC000).
mkdir -p "$work/machine"
perl -e '
  open(my $f, "<:raw", $ARGV[0]) or die; local $/; my $screen = substr(<$f>, 0, 6912);
  my $zero = "\0" x 16384;
  print "\0" x 27, $zero, $zero, $zero, pack("vCC", 0x8000, 0x18, 0);
  print $zero x 4, $screen, "\0" x (16384 - 6912);
' "$work/screen.bin" >"$work/machine/tune.sna"
# Archives as Info-ZIP writes them: one deflated and one stored snapshot in a folder, and none.
mkdir -p "$work/zip/inner"
cp "$build/samples/mover.sna" "$work/zip/inner/Rocket.SNA"
cp "$work/games/screen.sna" "$work/zip/inner/screen.sna"
(cd "$work/zip" && zip -q -9 "$work/games/pack.zip" inner/Rocket.SNA && zip -q -0 "$work/games/pack.zip" inner/screen.sna)
(cd "$work/games" && zip -q nogames.zip notes.txt)
printf 'NLives\r\nZ 8 40000 1 0\r\nNTime\r\nZ 8 40001 2 0\r\nY\r\n' >"$work/games/lives.pok"
printf 'NLives\r\nZ 8 40000 1 0\r\n' >"$work/games/bad.pok"
{
  cat "$shipped"
  printf '\n[Settings]\nLastDir=%s\\\nTMBBinary=%s\nPogoshell=%s\n' \
    "$(winpath "$work/games")" "$(winpath "$work/main/out")" "$(winpath "$work/pogo")"
  printf '\n[zeta]\nFilename=Aardvark\nControl=Custom\nButton A=Q\nDPad Up=O\n'
  printf '\n[alpha]\nFilename=Zebra Run\n'
} >"$work/main/TMB.INI"
cp "$work/main/TMB.INI" "$work/main-start.INI"
unicode="$work/ünï 名前"
mkdir -p "$unicode"
cp "$build/samples/mover.sna" "$unicode/Ärger Über.sna"
printf '[Settings]\r\nLastDir=%s\\\r\n' "$(winpath "$unicode")" >"$unicode/TMB.INI"
cp "$build/samples/mover.sna" "$work/machine/zeta.sna"
cp "$build/samples/tapes/music128.tzx" "$work/machine/music.tzx"
{ cat "$shipped"; printf '\n[Settings]\nLastDir=%s\\\n' "$(winpath "$work/machine")"; } >"$work/machine/TMB.INI"
mkdir -p "$work/tapes"
cp "$build/samples/tapedemo.tzx" "$work/tapes/game.tzx"
cp "$build/samples/tapes/sideb.tap" "$work/tapes/sideb.tap"
cp "$build/samples/mover.sna" "$work/tapes/zeta.sna"
echo "not a tape" >"$work/tapes/broken.tap"
{ cat "$shipped"; printf '\n[Settings]\nLastDir=%s\\\n' "$(winpath "$work/tapes")"; } >"$work/tapes/TMB.INI"
mkdir -p "$work/config" "$work/settings/nopogo/plugins" "$work/settings/nopogo/theme" "$work/import"
{
  cat "$shipped"
  printf '\n[Settings]\nLastDir=%s\\\n' "$(winpath "$work/games")"
  printf '\n[zeta]\nFilename=zeta\nControl=Custom\nButton A=Q\nButton B=JOY FIRE 2\n'
} >"$work/config/TMB.INI"
{ cat "$shipped"; printf '\n[zeta]\nFilename=zeta\nControl=Kempston\n'; } >"$work/import/TMB.INI"
# INJECT.INI: two records, 91 bytes plus the path each. ROCKET.SNA, "Rocket", with the tenth
# assignment (Button A) on the Kempston port's fire bit; ZETA.SNA, "Z", with none.
inject_record() {  # path, name, tenth assignment's three bytes (octal escapes)
  local n=${#1}
  printf '\000'"$(printf '\\%03o\\000' "$n")"'%s' "$1"
  printf '\000%.0s' $(seq 8)
  printf '%-8s' "$2" | tr ' ' '\000'
  printf '\000%.0s' $(seq 32)
  printf '\000%.0s' $(seq 36)
  printf "$3"'\000'
}
{ inject_record 'A:\GAMES\ROCKET.SNA' Rocket '\001\037\020'; inject_record 'B:\ZETA.SNA' Z '\000\000\000'; } \
  >"$work/import/INJECT.INI"
printf 'This is no INJECT.INI at all.\r\n' >"$work/import/JUNK.INI"

status=0
wine "$bin/tmb_gui_driver.exe" "$(winpath "$exe")" "$(winpath "$work")" "$(winpath "$shots")" \
  "$(winpath "$bin/tmb.gba")" "$@" >"$work/driver.out" 2>&1 </dev/null || true
tr -d '\r' <"$work/driver.out" | tee -a "$log"
grep -q '^gui scenarios: [0-9]* passed, 0 failed$' <(tr -d '\r' <"$work/driver.out") || status=1

# Once more at 144 DPI (150 %), which Wine takes from the registry when its server starts.
dpi() {
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"LogPixels"=dword:%08x\r\n' "$1" >"$work/dpi.reg"
  wine regedit "$work/dpi.reg" >>"$log" 2>&1 </dev/null
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w
  wineserver -p
}
if [ $# -eq 0 ]; then
  dpi 144
  wine "$bin/tmb_gui_driver.exe" "$(winpath "$exe")" "$(winpath "$work")" "$(winpath "$shots")" \
    "$(winpath "$bin/tmb.gba")" high_dpi >"$work/driver-dpi.out" 2>&1 </dev/null || true
  dpi 96
  tr -d '\r' <"$work/driver-dpi.out" | tee -a "$log"
  grep -q '^gui scenarios: 1 passed, 0 failed$' <(tr -d '\r' <"$work/driver-dpi.out") || status=1
fi

# The images of the whole run: only when every scenario ran.
if [ $# -ne 0 ]; then
  say "GUI tests took $(( $(date +%s) - start )) s"
  exit $status
fi

# The GUI's image against the Linux tmb from the same settings and snapshots.
mkdir -p "$work/cli" "$work/cli-win/out"
cp "$work/main-start.INI" "$work/cli/TMB.INI"
(cd "$work/cli" && "$bin/tmb" create --yes --out "$work/cli/out" \
   "$work/games/zeta.sna" "$work/games/alpha.z80" "$work/games/Mid.SNA" >"$work/cli.out" 2>&1) || true
if [ -f "$work/main/out/tmb.gba" ] && cmp -s "$work/main/out/tmb.gba" "$work/cli/out/tmb.gba"; then
  say "PASS gui_image_matches_tmb_create"
else
  say "FAIL gui_image_matches_tmb_create: build/gui-work/main/out/tmb.gba differs from tmb create's"
  status=1
fi

# tmb.exe, the same command built for Windows, writes the same image too.
cp "$work/main-start.INI" "$work/cli-win/TMB.INI"
(cd "$work/cli-win" && wine "$bin/tmb.exe" create --yes --out out \
   "$(winpath "$work/games/zeta.sna")" "$(winpath "$work/games/alpha.z80")" "$(winpath "$work/games/Mid.SNA")" \
   >"$work/cli-win.out" 2>&1 </dev/null) || true
if cmp -s "$work/cli-win/out/tmb.gba" "$work/cli/out/tmb.gba"; then
  say "PASS windows_tmb_exe_matches_tmb"
else
  say "FAIL windows_tmb_exe_matches_tmb: $(tr -d '\r' <"$work/cli-win.out" | head -5)"
  status=1
fi

# An archive whose entry names no game can have as they stand (a NUL, "\" between folders, one
# name twice): tmb.exe makes the same safe names, sections and image as tmb.
mkdir -p "$work/names/lin" "$work/names/win"
python3 - "$work/names/names.zip" "$work/games/zeta.sna" "$work/games/screen.sna" <<'PY'
import struct, sys, zlib
one, two = open(sys.argv[2], 'rb').read(), open(sys.argv[3], 'rb').read()
out = central = b''
for name, data in [(b'nul\0x.sna', one), (b'games\\Back.sna', two), (b'dup.sna', one), (b'dup.sna', two)]:
    crc = zlib.crc32(data)
    central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, 0, 0, 0, 0, crc, len(data), len(data),
                           len(name), 0, 0, 0, 0, 0, len(out)) + name
    out += struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, 0, 0, 0, crc, len(data), len(data), len(name), 0) + name + data
open(sys.argv[1], 'wb').write(out + central + struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 4, 4, len(central), len(out), 0))
PY
(cd "$work/names/lin" && "$bin/tmb" create --yes --out . ../names.zip >"$work/names/lin.out" 2>&1) || true
(cd "$work/names/win" && wine "$bin/tmb.exe" create --yes --out . "$(winpath "$work/names/names.zip")" \
   >"$work/names/win.out" 2>&1 </dev/null) || true
if cmp -s "$work/names/lin/tmb.gba" "$work/names/win/tmb.gba" && grep -q '^\[dup (2)\]' "$work/names/win/TMB.INI" &&
   grep -q '^\[nul_x\]' "$work/names/win/TMB.INI"; then
  say "PASS windows_tmb_exe_makes_archive_names_safe"
else
  say "FAIL windows_tmb_exe_makes_archive_names_safe: $(tr -d '\r' <"$work/names/win.out" | head -5)"
  status=1
fi

say "GUI tests took $(( $(date +%s) - start )) s"
exit $status
