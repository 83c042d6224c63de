#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests, the stand-in API
# and ./run.sh need. Does nothing when everything is already there.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake pkg-config ccache lld
  # Qt 6: widgets, network, svg, test
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 libqt6svgwidgets6
  # coroutines for Qt, the secure store, JSON
  qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-dev libsimdjson-dev nlohmann-json3-dev
  # the toolkit's own texts in Brazilian Portuguese (qtbase_pt_BR.qm); the .xlsx export; the
  # .xlsx import's zip reader and XML parser
  qt6-translations-l10n libxlsxwriter-dev libzip-dev libexpat1-dev
  # the journal of pending edits (SQLite); the stand-in API
  libsqlite3-dev libcpp-httplib-dev libsodium-dev libssl-dev
  # tests and benchmarks: a real Secret Service on a private session bus, a virtual display
  gnome-keyring dbus dbus-x11 libgtest-dev libbenchmark-dev xvfb xauth sqlite3
  # fonts, so text renders the same on a bare machine
  fonts-dejavu-core fonts-noto-core
  # scripts/render-images.sh: SVG sources of the pictures to PNG
  librsvg2-bin
  # the Debian packages (cmake --build build --target package: dpkg-shlibdeps and file list
  # their dependencies, librsvg2-bin above renders the icons) and their checks
  dpkg-dev file lintian desktop-file-utils appstream
  # fuzzing (scripts/fuzz.sh): clang with its libFuzzer runtime; the HTTPS end-to-end test
  # makes its certificate with the openssl command
  clang libclang-rt-14-dev openssl
  # tests/a11y: the program driven through the desktop's accessibility bus (AT-SPI), with
  # keys sent through XTEST, on a virtual display
  at-spi2-core python3 python3-pyatspi xdotool
  # the CSV export test reads the file back with Python's standard csv module, the .xlsx
  # export test with openpyxl
  python3-minimal python3-openpyxl
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
  else
    echo "error: need root or sudo to install: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
