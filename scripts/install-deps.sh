#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the main job need.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build ccache pkg-config clang
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libboost-dev libboost-thread-dev libboost-filesystem-dev libboost-serialization-dev
  libboost-system-dev libboost-program-options-dev
  libssl-dev openssl gsoap libgsoap-dev zlib1g-dev libminizip-dev libcurl4-openssl-dev libc-ares-dev
  libpoco-dev libexpat1-dev libfreetype-dev libjpeg-dev libjpeg62-turbo-dev
  libsqlite3-dev sqlite3 liblcms2-dev libcairo2-dev libpango1.0-dev libtiff-dev libpng-dev
  fonts-wine fonts-droid-fallback fonts-dejavu-core libxcb1-dev libxkbcommon-x11-dev
  pngcheck pango1.0-tools imagemagick xvfb x11-apps xdotool
  libxml2-utils libpaper-utils qpdf libtiff-tools libjpeg-turbo-progs unzip zip hp2xx
  python3 python3-zeep coreutils diffutils util-linux uuid-runtime iproute2 procps xxd iputils-ping curl graphviz
  tshark python3-impacket netpbm poppler-utils
  hershey-fonts-data locales
  liblcms2-utils icc-profiles-free argyll
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
