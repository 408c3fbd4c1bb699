#!/usr/bin/env bash
# Installs what is missing, builds Sorvane and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
. setup/packages.sh

sorvane_install_packages "${SORVANE_PACKAGES[@]}" "${SORVANE_TEST_PACKAGES[@]}" "${SORVANE_DEB_PACKAGES[@]}" \
  "${SORVANE_DEB_TEST_PACKAGES[@]}"
sorvane_build
cd build
ctest --output-on-failure
