#!/usr/bin/env bash
# Installs what is missing, builds Sorvane and opens it on PATH, or on the bundled examples.
set -euo pipefail
cd "$(dirname "$0")"
. setup/packages.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Sorvane is a desktop program and needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  exit 1
fi

sorvane_install_packages "${SORVANE_PACKAGES[@]}"
sorvane_build

target=${1:-examples}
target=$(realpath -- "$target")
# The web engine will not start as root with its sandbox on; only this script switches it off.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec build/sorvane "$target"
