# Sourced by run.sh, test.sh and package.sh: installs the Debian 12 packages that each needs, if
# any is missing. Nothing else is installed.

# To build the program and run it.
SORVANE_PACKAGES=(
  cmake g++ make
  qt6-base-dev qt6-webengine-dev libgl1-mesa-dev qt6-qpa-plugins qt6-translations-l10n
  libxml2-dev
  xvfb xauth
  fonts-ipafont-gothic xdg-utils shared-mime-info
)

# To make the Debian package: CPack finds the program's libraries with `file` and asks
# dpkg-shlibdeps which packages hold them.
SORVANE_DEB_PACKAGES=(
  dpkg-dev file
)

# To test that package as well: its verdict from lintian, its AppStream data, and the installed
# program driven under Xvfb.
SORVANE_DEB_TEST_PACKAGES=(
  lintian appstream xdotool
)

# What the tests need besides: pdftotext reads back the text of the PDFs the program writes.
SORVANE_TEST_PACKAGES=(
  poppler-utils
)

# What the folder search's benchmark compares with and measures by (bench/README.md); no script
# installs these: `apt-get install` them by hand to run it.
SORVANE_BENCH_PACKAGES=(
  ripgrep time
)

# sorvane_install_packages PACKAGE...
sorvane_install_packages() {
  local missing=() pkg
  for pkg in "$@"; do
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
