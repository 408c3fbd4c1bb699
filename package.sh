#!/usr/bin/env bash
# Installs what is missing, builds Sorvane and makes its Debian package, sorvane_<version>_<arch>.deb,
# here beside this script. Install it with: sudo apt install ./sorvane_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")"
. setup/packages.sh

sorvane_install_packages "${SORVANE_PACKAGES[@]}" "${SORVANE_DEB_PACKAGES[@]}"
sorvane_build
rm -rf build/deb
(cd build && cpack --config CPackConfig.cmake -B deb)
made=(build/deb/sorvane_*.deb)
mv -f "${made[@]}" .
echo "Made ${made[*]##*/}: install it with  sudo apt install ./${made[0]##*/}"
