#!/bin/sh
# Builds the Linux and the Windows program and makes the release packages in dist/:
# tallivox-linux-x86_64.tar.gz and tallivox.zip, each of which unpacks into one folder,
# tallivox-VERSION/, and tallivox_VERSION_amd64.deb, which installs under /usr.
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build && cmake --build build -j"$(nproc)"
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake && cmake --build build-win -j"$(nproc)"
cpack --config build/CPackConfig.cmake -B dist
cpack --config build-win/CPackConfig.cmake -B dist
rm -rf dist/_CPack_Packages
# The .deb must hold the program where the PATH finds it and declare what it links against.
deb=$(ls dist/tallivox_*_amd64.deb)
dpkg-deb -c "$deb" | grep ' \./usr/bin/tallivox$' >/dev/null
dpkg-deb -f "$deb" Depends | grep -q libc6
