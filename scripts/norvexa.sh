#!/usr/bin/env bash
# Norvexa set-up on a fresh Debian 12 machine (run as root).
#   scripts/norvexa.sh run    install what is missing, build, start the program
#   scripts/norvexa.sh test   install what is missing, build, run every test
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)

packages=(
  cmake ninja-build g++ pkg-config ccache
  # Qt Charts configures only with the OpenGL module present; apt merely recommends it.
  qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
  libzip-dev libpugixml-dev
  libmodbus-dev libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-openpyxl
  # The font the tests lay pages out with, so geometry does not depend on the machine's fonts.
  fonts-dejavu-core
  # The serial tests unplug and plug back a pseudo-terminal pair made by socat.
  socat
)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

configure() {
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

case "${1:-}" in
  run)
    install_packages
    configure build/release -DNORVEXA_TESTS=OFF
    cmake --build build/release --target norvexa
    exec build/release/bin/norvexa "${@:2}"
    ;;
  test)
    install_packages
    # No file includes a header of a layer above its own (CONTRIBUTING.md, "Where things live").
    python3 scripts/check_layers.py
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
    if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
      XDG_RUNTIME_DIR=$(mktemp -d /tmp/norvexa-runtime-XXXXXX)
      chmod 700 "$XDG_RUNTIME_DIR"
      export XDG_RUNTIME_DIR
    fi
    jobs=$(nproc)
    # Tests build without optimisation or debug info: the quickest compile on a small machine.
    # ccache hits across clones in other folders through the base folder.
    export CCACHE_BASEDIR="$root"
    configure build/test -DNORVEXA_TESTS=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0
    cmake --build build/test -j "$jobs"
    cd build/test
    ctest -j "$((jobs * 2))" --timeout 300 --output-on-failure
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
