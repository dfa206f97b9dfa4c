#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the demo need.
# Only missing packages are installed; the package lists are refreshed once,
# and only when something has to be installed.
#
#   scripts/install-packages.sh          install what is missing
#   scripts/install-packages.sh --list   print the packages, one a line
set -euo pipefail

PACKAGES=(
  cmake
  ninja-build
  g++
  make
  pkg-config
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  unixodbc
  unixodbc-dev
  libsqliteodbc
  postgresql
  odbc-postgresql
  iproute2
  clang
  lld
  llvm
  ccache
  libclang-rt-14-dev
  libcrypt-dev
  libxml2-dev
  libpq-dev
  gnucobol3
  qt6-base-dev
  libxcb1-dev
  xvfb
  xdotool
  x11-utils
  openbox
  sudo
  openssh-client
)

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${PACKAGES[@]}"
  exit 0
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
