#!/usr/bin/env bash
# Builds the Debian package in BUILD_DIR and checks it: its file list, its
# Depends (every library the programs link, and the SQL drivers, SVG plugins,
# font and Qt translation they load; not Qt Test), that no program of it
# links Qt Test, no run path into the build tree; then unpacks it into a
# temporary root (dpkg -x). The unpacked host has no screenshot mode: it must refuse
# --screenshot with exit code 2. The build tree's screenshot tour
# (goodsback-tour) then runs on the unpacked module and picture library, as a
# user who cannot write into its folder, and the check sees that it loaded
# them, wrote the pictures, and kept the INI file in that user's config
# folder. Exits non-zero on any failure.
#
#   scripts/package-check.sh BUILD_DIR
set -euo pipefail

fail() {
  echo "package-check: FAILED: $*" >&2
  exit 1
}

[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
[ -f "$1/CMakeCache.txt" ] || fail "$1 is not a configured build folder"
build=$(cd "$1" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps readelf objdump file setpriv; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh lists the packages to install)"
done

work=$(mktemp -d)
chmod 755 "$work"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT

echo "-- building the package --"
# cpack builds the whole build folder first, one job at a time: build it here
# with every core.
cmake --build "$build" -j"$(nproc)" >"$work/build.log" 2>&1 || { tail -n 30 "$work/build.log" >&2; fail "the build"; }
rm -f "$build"/deb/goodsback_*.deb
(cd "$build" && cpack -G DEB -B "$build/deb" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$build"/deb/goodsback_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack wrote no single goodsback_*.deb into $build/deb"
deb=${debs[0]}
echo "$deb"

echo "-- files --"
# Every file and link of the package, "path" or "path -> target"; folders left out.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' | sort >"$work/files"
sort >"$work/expected" <<'EOF'
./usr/bin/goodsback -> ../lib/goodsback/goodsback
./usr/bin/goodsback-cli -> ../lib/goodsback/goodsback-cli
./usr/lib/goodsback/goodsback
./usr/lib/goodsback/goodsback-cli
./usr/lib/goodsback/libDllGoodsBackSet.so
./usr/share/applications/goodsback.desktop
./usr/share/doc/goodsback/README.md
./usr/share/doc/goodsback/copyright
./usr/share/doc/goodsback/postgresql-roles.sql
./usr/share/icons/hicolor/scalable/apps/goodsback.svg
EOF
if ! diff -u "$work/expected" "$work/files"; then
  fail "the package's files differ from the expected list (- expected, + in the package)"
fi
echo "$(wc -l <"$work/files") files as expected"

echo "-- Depends --"
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends"
# The package names of Depends, alternatives included, without versions.
echo "$depends" | tr ',|' '\n\n' | sed -e 's/(.*)//' -e 's/[[:space:]]//g' -e '/^$/d' | sort -u >"$work/depends"
# Loaded at run time, invisible to dpkg-shlibdeps.
required=(libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc libqt6svg6 qt6-translations-l10n fonts-wqy-microhei)
# The package that owns a library file, under any of its names (/lib and
# /usr/lib are one folder, and dpkg knows a file by the name it was shipped under).
package_of() {
  local real candidate owner
  real=$(readlink -f "$1")
  for candidate in "$1" "$real" "${real#/usr}" "/usr$1"; do
    # awk reads to the end: a reader that stops early would kill the writer
    # with SIGPIPE, which pipefail turns into a failure.
    owner=$(dpkg -S "$candidate" 2>/dev/null | awk '!/^diversion/ && !found { print; found = 1 }') || continue
    [ -n "$owner" ] && { echo "${owner%%:*}"; return 0; }
  done
  return 1
}
# Linked: the package of every library a program or library of the package needs.
root="$work/root"
dpkg -x "$deb" "$root"
private="$root/usr/lib/goodsback"
for binary in "$private"/*; do
  for soname in $(objdump -p "$binary" | awk '$1 == "NEEDED" { print $2 }'); do
    path=$(/sbin/ldconfig -p | awk -v n="$soname" '$1 == n && /x86-64|x86_64/ && !found { print $NF; found = 1 }')
    [ -n "$path" ] || path=$(/sbin/ldconfig -p | awk -v n="$soname" '$1 == n && !found { print $NF; found = 1 }')
    [ -n "$path" ] || fail "$(basename "$binary") needs $soname, which is not installed here"
    owner=$(package_of "$path") || fail "no Debian package owns $path ($soname, needed by $(basename "$binary"))"
    required+=("$owner")
  done
done
missing=()
for package in $(printf '%s\n' "${required[@]}" | sort -u); do
  grep -qx "$package" "$work/depends" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] || fail "Depends does not name: ${missing[*]}"
echo "names all $(printf '%s\n' "${required[@]}" | sort -u | wc -l) packages the programs link or load"
# Qt Test drives the screenshot tour, which stays in the build tree.
! grep -qx "libqt6test6" "$work/depends" || fail "Depends names libqt6test6"
for binary in "$private"/*; do
  if objdump -p "$binary" | awk '$1 == "NEEDED" { print $2 }' | grep -i 'libQt6Test'; then
    fail "$(basename "$binary") links Qt Test"
  fi
done
echo "no libqt6test6 in Depends; no program or library of the package links libQt6Test"

echo "-- run paths --"
for binary in "$private"/*; do
  runpath=$(readelf -d "$binary" | grep -E 'RPATH|RUNPATH' || true)
  [ -z "$runpath" ] || fail "$(basename "$binary") carries a run path: $runpath"
  [[ $(file -b "$binary") == "ELF 64-bit"* ]] || fail "$(basename "$binary") is not an ELF binary: $(file -b "$binary")"
done
echo "none"

echo "-- the unpacked host refuses the screenshot mode --"
# Run as a user who cannot write into the programs' folder, as after
# `apt install`: nobody when this script runs as root, else this user with the
# folder made read-only.
chmod -R a-w "$private"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chown -R nobody:nogroup "$work"
  chown -R root:root "$root"
fi
home="$work/home"
runtime="$work/runtime"
mkdir -p "$home" "$runtime" && chmod 700 "$runtime"
[ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$home" "$runtime"
in_user_session() {
  "${run_as[@]}" env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$runtime" \
    XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen "$@"
}
# The screenshot tour is a program of the build tree: the package's host says
# so and exits with 2, before it opens any database.
status=0
in_user_session "$root/usr/bin/goodsback" --demo --database "sqlite:$work/refused.sqlite" --today 20060706 \
  --screenshot "$work/refused" >"$work/refused.log" 2>&1 || status=$?
if [ "$status" -ne 2 ] || ! grep -q "screenshot mode is part of the build tree" "$work/refused.log" \
    || ! grep -q "goodsback-tour" "$work/refused.log"; then
  cat "$work/refused.log" >&2
  fail "the unpacked host's --screenshot exited with $status, not 2 with the message naming goodsback-tour"
fi
[ ! -e "$work/refused" ] && [ ! -e "$work/refused.sqlite" ] || fail "the refused screenshot run wrote files"
echo "exit code 2: $(head -n 1 "$work/refused.log" | cut -c1-100)..."

echo "-- the build tree's screenshot tour on the unpacked module --"
# A copy of the build tree's tour and its picture library (neither is
# packaged) in a folder of its own that the user cannot write to, loading the
# module from the unpacked package ($GOODSBACK_MODULE, $GOODSBACK_GALLERY).
tour_built="$build/bin/goodsback-tour"
[ -x "$tour_built" ] || fail "the build tree has no screenshot tour $tour_built"
gallery_built=$(find "$build" -name libGoodsBackGallery.so -print -quit)
[ -n "$gallery_built" ] || fail "the build tree has no picture library libGoodsBackGallery.so"
tour="$work/tour/goodsback-tour"
mkdir -p "$work/tour" && cp "$tour_built" "$gallery_built" "$work/tour/" && chmod -R a-w "$work/tour"
[ "$(id -u)" -ne 0 ] || chown -R root:root "$work/tour"
if ! in_user_session GOODSBACK_MODULE="$private/libDllGoodsBackSet.so" GOODSBACK_GALLERY="$work/tour/libGoodsBackGallery.so" \
    LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" "$tour" --demo \
    --database "sqlite:$work/demo.sqlite" --today 20060706 --screenshot "$work/out" >"$work/tour.log" 2>&1; then
  cat "$work/tour.log" >&2
  fail "the tour did not finish its screenshots on the unpacked module"
fi
# What the dynamic loader opened: the module and the picture library from the
# unpacked folder, nothing from the build folder.
loaded=$(cat "$work"/ld.* | sed -n 's/.*file=\([^ ]*\).*generating link map.*/\1/p' | sort -u)
grep -qx "$private/libDllGoodsBackSet.so" <<<"$loaded" || fail "the tour did not load $private/libDllGoodsBackSet.so"
grep -qx "$work/tour/libGoodsBackGallery.so" <<<"$loaded" || fail "the tour did not load its picture library beside it"
if grep -F "$build" <<<"$loaded"; then
  fail "the tour loaded the files above from the build folder $build"
fi
echo "loaded the module from the unpacked folder, the picture library from beside the tour"
for picture in input search-empty search browse input-rows lookup chooser message query-grid query-dialog connection init-dialog sign-in about preview page-setup report-page1; do
  png="$work/out/$picture.png"
  [ -s "$png" ] || fail "no picture $picture.png written (the tour wrote: $(ls "$work/out" 2>/dev/null | tr '\n' ' '))"
  [[ $(file -b "$png") == "PNG image data"* ]] || fail "$picture.png is not a PNG: $(file -b "$png")"
done
echo "$(ls "$work/out" | wc -l) pictures written"

echo "-- where the module keeps its files --"
[ -f "$work/demo.sqlite" ] || fail "the demo database $work/demo.sqlite was not created"
ini="$home/.config/GoodsBack/goodsback/Halvanepos.ini"
for folder in "$private" "$work/tour"; do
  [ ! -e "$folder/Halvanepos.ini" ] || fail "an INI file appeared in the programs' folder $folder"
done
[ -s "$ini" ] || fail "the INI file is not in the user's config folder ($ini)"
echo "INI file: ${ini#"$work"/}"

echo "-- goodsback-cli through the host --"
# The host hands a command line to the goodsback-cli beside its real file.
# The first operator's password from a file: no terminal here.
printf 'package check\n' >"$work/password"
chmod 644 "$work/password"
if ! in_user_session "$root/usr/bin/goodsback" init --database "sqlite:$work/init.sqlite" \
    --operator 001 --operator-name 张三 --password-file "$work/password" >"$work/init.log" 2>&1; then
  cat "$work/init.log" >&2
  fail "goodsback init through the unpacked host failed"
fi
[ -s "$work/init.sqlite" ] || fail "goodsback init wrote no database"
echo "init wrote $(basename "$work/init.sqlite")"

echo "package-check: $(basename "$deb") passed"
