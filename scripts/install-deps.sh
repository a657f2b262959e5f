#!/usr/bin/env bash
# Installs whatever of the build, test and check packages is missing (Debian 12).
set -euo pipefail
pkgs=(
  build-essential cmake pkg-config
  libfltk1.3-dev libhpdf-dev zlib1g-dev libpng-dev libjpeg-dev libgif-dev
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  xvfb xauth xdotool imagemagick poppler-utils qpdf librsvg2-bin libxml2-utils
  fonts-dejavu-core fonts-liberation fonts-comic-neue xfonts-base xfonts-75dpi xfonts-100dpi
  libgtest-dev libbenchmark-dev libsbml5-dev
  libsundials-dev libexpat1-dev
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
