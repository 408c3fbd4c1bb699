# Sourced by run.sh and test.sh: installs the Debian 12 packages the project needs, if any is
# missing. Nothing else is installed.

SORVANE_PACKAGES=(
  cmake g++ make
  qt6-base-dev qt6-webengine-dev libgl1-mesa-dev qt6-qpa-plugins qt6-translations-l10n
  xvfb xauth
  fonts-ipafont-gothic xdg-utils shared-mime-info
)

sorvane_install_packages() {
  local missing=() pkg
  for pkg in "${SORVANE_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

sorvane_build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build -j "$(nproc)"
}
