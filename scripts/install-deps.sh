#!/usr/bin/env bash
# Installs the Debian packages a task needs:
#   install-deps.sh main   what building the deliverables and running the main job need (every
#                          tool main-job.sh runs: it names a missing one with its package)
#   install-deps.sh test   that and what the tests, benchmarks and fuzz targets need (default)
set -euo pipefail
what=${1:-test}
main=(
  build-essential cmake ninja-build ccache lld pkg-config
  libboost-dev libboost-thread-dev libboost-filesystem-dev libboost-serialization-dev
  libboost-system-dev libboost-program-options-dev
  libssl-dev openssl gsoap libgsoap-dev zlib1g-dev libminizip-dev libcurl4-openssl-dev libc-ares-dev
  libpoco-dev libexpat1-dev libfreetype-dev libjpeg-dev libjpeg62-turbo-dev
  libsqlite3-dev liblcms2-dev libcairo2-dev libpango1.0-dev libtiff-dev libpng-dev
  fonts-wine fonts-droid-fallback fonts-dejavu-core libxcb1-dev libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev
  locales zip libtiff-tools coreutils util-linux iproute2 mawk python3 man-db
)
test=(
  clang clang-format libgtest-dev libgmock-dev googletest libbenchmark-dev sqlite3
  pngcheck pango1.0-tools imagemagick xvfb x11-apps x11-xserver-utils xdotool
  libxml2-utils libpaper-utils qpdf libjpeg-turbo-progs unzip hp2xx
  python3-zeep diffutils uuid-runtime procps xxd iputils-ping curl graphviz libimage-exiftool-perl
  tshark python3-impacket netpbm poppler-utils
  liblcms2-utils icc-profiles-free argyll debootstrap hershey-fonts-data gnuplot-nox plotutils fig2dev
  python3-clang-14
)
case "$what" in
  main) pkgs=("${main[@]}") ;;
  test) pkgs=("${main[@]}" "${test[@]}") ;;
  *) echo "install-deps.sh: unknown set '$what' (main or test)" >&2; exit 2 ;;
esac
# One query for all: a package that is not installed prints nothing or another status.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${pkgs[@]}" 2>/dev/null | awk '$NF == "installed" { print $1 }' || true)
missing=()
for p in "${pkgs[@]}"; do
  grep -qxF "$p" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "install-deps.sh: ${#missing[@]} Debian packages are missing and installing them needs root;" \
        "sudo is not installed. As root, run: apt-get install ${missing[*]}" >&2
      exit 1
    fi
    SUDO=sudo
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
