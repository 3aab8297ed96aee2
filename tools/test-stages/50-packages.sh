#!/usr/bin/env bash
# The packages people install, into build-packages/ (the tests under
# tests/e2e/packages check them):
#   glimmora_VERSION_amd64.deb  CPack's Debian package of a build with Debian's
#                               own hardening flags, in build-deb/
#   Glimmora-setup.exe          the Windows setup program (NSIS, 32-bit: runs on
#                               32- and 64-bit Windows), both .scr builds inside
#   Glimmora-setup-amd64.exe    the same script as a 64-bit program, which the
#                               Wine tests run (this machine runs no 32-bit code)
#   Glimmora-windows.zip        x64/Glimmora.scr, x86/Glimmora.scr and ReadMe.txt
# The Windows ones need tools/test-stages/20-windows.sh's builds.
# shellcheck source=lib/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/stage.sh"
deb_dir="${GLIMMORA_DEB_DIR:-build-deb}"
win64="${GLIMMORA_WIN64_DIR:-build-win64}"
win32="${GLIMMORA_WIN32_DIR:-build-win32}"
out="${GLIMMORA_PACKAGES_DIR:-build-packages}"
mkdir -p "$out"

# --- Debian package -----------------------------------------------------------
# The flags Debian builds its packages with (stack protector, fortified
# functions, read-only relocations, immediate binding), as dh would pass them.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
cmake -S . -B "$deb_dir" -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_C_FLAGS="$CPPFLAGS $CFLAGS" -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
    -DGLIMMORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$deb_dir" -j "$jobs"
rm -rf "$deb_dir/cpack"
cpack --config "$deb_dir/CPackConfig.cmake" -B "$deb_dir/cpack" >"$deb_dir/cpack.log" ||
    { cat "$deb_dir/cpack.log" >&2; exit 1; }
rm -f "$out"/glimmora_*.deb
cp "$deb_dir"/cpack/glimmora_*.deb "$out/"
ls "$out"/glimmora_*.deb

# --- Windows setup program and zip -------------------------------------------
version="$(sed -n '1s/^glimmora (\([^) ]*\)).*/\1/p' packaging/debian/changelog)"
scr64="$win64/bin/Glimmora.scr"
scr32="$win32/bin/Glimmora.scr"
for scr in "$scr64" "$scr32"; do
    [[ -f "$scr" ]] || { echo "missing $scr (tools/test-stages/20-windows.sh)" >&2; exit 1; }
done

# The read-me in Windows' line ends, for Notepad.
stage="$out/windows-stage"
rm -rf "$stage"
mkdir -p "$stage/x64" "$stage/x86"
sed 's/$/\r/' packaging/windows/ReadMe.txt >"$stage/ReadMe.txt"
cp "$scr64" "$stage/x64/Glimmora.scr"
cp "$scr32" "$stage/x86/Glimmora.scr"

# -WX: a warning of makensis fails the build.
nsis=(makensis -V2 -WX -NOCD "-DVERSION=$version" "-DSCR64=$stage/x64/Glimmora.scr"
    "-DSCR32=$stage/x86/Glimmora.scr")
"${nsis[@]}" "-DOUTFILE=$out/Glimmora-setup.exe" packaging/windows/Glimmora.nsi
"${nsis[@]}" -DTEST_AMD64 "-DOUTFILE=$out/Glimmora-setup-amd64.exe" packaging/windows/Glimmora.nsi
echo "$out/Glimmora-setup.exe"

rm -f "$out/Glimmora-windows.zip"
(cd "$stage" && zip -q -X -9 "../Glimmora-windows.zip" ReadMe.txt x64/Glimmora.scr x86/Glimmora.scr)
rm -rf "$stage"
echo "$out/Glimmora-windows.zip"
