#!/usr/bin/env bash
# KOBRIX developer entry: installs what is missing, builds, then starts the
# program (./dev.sh start), runs every test (./dev.sh test), or starts the
# program in a demo folder with simulated instruments (./dev.sh demo).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
caller="$PWD"
build="${KOBRIX_BUILD_DIR:-$here/build}"

packages=(cmake g++ make qt6-base-dev qt6-serialport-dev libgtest-dev libgl-dev locales xvfb xauth poppler-utils)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  # The tests check that numbers stay in the C form under a German locale.
  if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
    as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "note: de_DE.UTF-8 locale not available"
  fi
}

configure_and_build() {
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)"
}

case "${1:-}" in
  start)
    install_missing
    configure_and_build
    cd "$caller"
    exec "$build/KOBRIX"
    ;;
  demo)
    # A working folder of its own (KOBRIX_DEMO_DIR, default build/demo) with
    # its preferences: the fluorimeter on COM1, the dilutor on COM2 and the
    # autosampler on COM3, all played by kobrix-sim, which links those COMn
    # entries there. The program sees nothing but its COMn links.
    install_missing
    configure_and_build
    demo="${KOBRIX_DEMO_DIR:-$build/demo}"
    mkdir -p "$demo/DATA" "$demo/METHODS"
    demo="$(cd "$demo" && pwd)"
    if [ ! -f "$demo/KOBRIX.PRF" ]; then
      printf 'Fluorimeter?=LS-50B\r\nFlComPort?=1\r\nDilComPort?=2\r\nAutoSampComPort?=3\r\nPrinter?=0\r\nAutoSampler?=0\r\nBaseDirectoryPath?=%s\r\n' \
        "$demo" >"$demo/KOBRIX.PRF"
    fi
    "$build/kobrix-sim" --folder "$demo" --fluorimeter 1 --dilutor 2 --autosampler 3 &
    sim=$!
    trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null || true' EXIT
    sleep 1
    cd "$demo"
    "$build/KOBRIX" || true
    ;;
  test)
    install_missing
    configure_and_build
    cd "$build"
    ctest --output-on-failure -j "$(nproc)" --timeout 120
    ;;
  *)
    echo "usage: ./dev.sh start | test | demo" >&2
    exit 2
    ;;
esac
