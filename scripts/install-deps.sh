#!/usr/bin/env bash
# Installs the Debian packages needed to build and test Pelko V.
# Does nothing (and needs no network or root) when everything is already there.
set -euo pipefail

packages=(
  build-essential g++ make cmake pkg-config ccache
  ninja-build lld          # faster builds and links
  juce-modules-source      # JUCE 7.0.5 modules + CMake support; pulls in its -dev libraries
  libsamplerate0-dev
  libgtest-dev googletest
  clang                    # libFuzzer
  xvfb                     # headless display for GUI tests
  fonts-lato fonts-font-awesome
  lowdown groff            # the user manual: Markdown to ms, ms to PDF
  poppler-utils            # pdftotext, to check the built manual
  x11-utils xdotool        # to see and drive the standalone program's windows
  x11-xserver-utils        # xrefresh: exposes them as a desktop would
  netpbm                   # its screenshots: Xvfb's screen file to PNG and pixel regions
  python3                  # the levels of what it plays (tests/standalone/record_levels.py)
)

installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)

missing=()
for package in "${packages[@]}"; do
  if ! grep -qx "${package} installed" <<<"${installed}"; then
    missing+=("${package}")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi

# sudo resets the environment, so pass the frontend setting through env.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${missing[@]}"
