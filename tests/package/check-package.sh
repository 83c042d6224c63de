#!/usr/bin/env bash
# check-package.sh BUILD_DIR VERSION WITH_API
#
# Builds the package target of BUILD_DIR, unpacks tuvira-admin_VERSION_ARCH.deb into a
# throwaway folder and checks what a desktop needs of it: the program, the desktop entry, the
# icons, the AppStream metadata (all validated), lintian on both packages (tuvira-api's only when
# WITH_API is 1), and that the unpacked program starts on its own and stays up until it is ended.
set -euo pipefail

build="$(cd "$1" && pwd)"
source="$(cd "$(dirname "$0")/../.." && pwd)"
version="$2"
with_api="$3"
app_id="br.com.tuvira.Admin"
arch="$(dpkg --print-architecture)"

work="$(mktemp -d "${TMPDIR:-/tmp}/tuvira-package.XXXXXX")"
program_pid=""
cleanup() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill -KILL "$program_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

echo "== building the package target"
if ! cmake --build "$build" --target package >"$work/package.log" 2>&1; then
  cat "$work/package.log" >&2
  echo "FAIL: the package target did not build" >&2
  exit 1
fi

client_deb="$build/tuvira-admin_${version}_${arch}.deb"
api_deb="$build/tuvira-api_${version}_${arch}.deb"
debs=("$client_deb")
if [ "$with_api" = 1 ]; then debs+=("$api_deb"); fi
for deb in "${debs[@]}"; do
  [ -f "$deb" ] || { echo "FAIL: no $deb" >&2; exit 1; }
done

echo "== control fields of tuvira-admin"
dpkg-deb --field "$client_deb"
depends="$(dpkg-deb --field "$client_deb" Depends)"
# Computed by dpkg-shlibdeps from the libraries the program links.
# libxlsxwriter4 and libzip4 are named by hand: the program loads them when it first writes or
# reads a spreadsheet.
for lib in libqt6widgets6 libqt6network6 libqt6svg6 libqt6keychain1 libc6 libzip4 libexpat1 libxlsxwriter4; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends does not name $lib: $depends"
done
[[ "$(dpkg-deb --field "$client_deb" Recommends)" == *gnome-keyring* ]] ||
  fail "tuvira-admin does not recommend gnome-keyring"

echo "== contents of tuvira-admin"
root="$work/root"
dpkg-deb -x "$client_deb" "$root"
share="$root/usr/share"
program="$root/usr/bin/tuvira-admin"
desktop="$share/applications/$app_id.desktop"
metainfo="$share/metainfo/$app_id.metainfo.xml"
[ -x "$program" ] || fail "no executable usr/bin/tuvira-admin"
for f in "$desktop" "$metainfo" "$share/icons/hicolor/scalable/apps/$app_id.svg" \
         "$share/man/man1/tuvira-admin.1.gz" "$share/doc/tuvira-admin/copyright"; do
  [ -s "$f" ] || fail "missing ${f#"$root"/}"
done

png_size() {  # width and height from a PNG's header
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'
}
for size in 48 64 128 256; do
  png="$share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  if [ ! -s "$png" ]; then
    fail "missing ${png#"$root"/}"
  elif [ "$(png_size "$png")" != "${size}x${size}" ]; then
    fail "${png#"$root"/} is $(png_size "$png"), not ${size}x${size}"
  fi
done

if [ -s "$desktop" ]; then
  grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry does not name the icon $app_id"
  grep -qx "Exec=tuvira-admin" "$desktop" || fail "the desktop entry does not start tuvira-admin"
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
fi
# The project is Apache-2.0: the copyright file and the metadata say so.
copyright="$share/doc/tuvira-admin/copyright"
if [ -s "$copyright" ]; then
  awk '/^Files: \*$/ { files = 1; next } files && /^License:/ { print; exit }' "$copyright" |
    grep -qx "License: Apache-2.0" || fail "the copyright file does not license Files: * as Apache-2.0"
  grep -q "/usr/share/common-licenses/Apache-2.0" "$copyright" ||
    fail "the copyright file does not point to /usr/share/common-licenses/Apache-2.0"
fi
if [ -s "$metainfo" ]; then
  grep -q "<project_license>Apache-2.0</project_license>" "$metainfo" ||
    fail "the metadata does not declare the project licence Apache-2.0"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metadata does not launch $app_id.desktop"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata has no release $version"
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
fi

if [ "$with_api" = 1 ]; then
  echo "== contents of tuvira-api"
  for f in ./usr/bin/tuvira-api ./usr/share/man/man1/tuvira-api.1.gz ./usr/share/doc/tuvira-api/copyright; do
    dpkg-deb --contents "$api_deb" | awk '{ print $6 }' | grep -qx "$f" || fail "tuvira-api lacks $f"
  done
  # The client is not in the API's package, nor the API in the client's.
  if dpkg-deb --contents "$api_deb" | grep -q 'tuvira-admin$'; then fail "tuvira-api holds the client"; fi
  if [ -e "$root/usr/bin/tuvira-api" ]; then fail "tuvira-admin holds the stand-in API"; fi
fi

echo "== lintian"
for deb in "${debs[@]}"; do
  # Errors and warnings fail; the packages' own override files give the reasons of the rest.
  lintian --fail-on error,warning "$deb" || fail "lintian on $(basename "$deb")"
done

echo "== the unpacked program starts on its own"
# Nothing from the build tree: no run path, every library from the system, pictures compiled in.
if readelf -d "$program" | grep -Eq '\((RPATH|RUNPATH)\)'; then
  fail "tuvira-admin carries a run path: $(readelf -d "$program" | grep -E 'RPATH|RUNPATH')"
fi
if ldd "$program" | grep -Fq "$build"; then
  fail "tuvira-admin loads a library from the build tree"
fi
if strings "$program" | grep -F -e "$build" -e "$source" | grep -Eq '\.(png|svg|qrc|rcc)'; then
  fail "tuvira-admin names a picture in the build or source tree"
fi
mkdir "$work/cwd"
(cd "$work/cwd" && exec env -u TUVIRA_API_URL QT_QPA_PLATFORM=offscreen "$program") \
  >"$work/program.log" 2>&1 &
program_pid=$!
sleep 3
if kill -0 "$program_pid" 2>/dev/null; then
  kill -TERM "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
else
  wait "$program_pid" && status=0 || status=$?
  program_pid=""
  fail "tuvira-admin ended by itself (status $status); it said:"
  cat "$work/program.log" >&2
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checks passed"
