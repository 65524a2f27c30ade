#!/usr/bin/env bash
# Builds libpng and libjpeg as static 64-bit Windows libraries from Debian's own source packages,
# for the framework's image decoders in the Windows build. zlib comes from libz-mingw-w64-dev.
#
# Usage: build-image-libs.sh <work folder> <install prefix>
# The source packages are fetched with apt-get through a sources list of this script's own (under
# the work folder), so the machine's apt configuration is left as it is. Safe to run again: it
# does nothing when the prefix already holds both libraries.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
work=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$(mkdir -p "$2" && cd "$2" && pwd)
toolchain=$here/../../cmake/toolchains/x86_64-w64-mingw32.cmake
jobs=${CORVANTIS_JOBS:-4}

if [ -f "$prefix/lib/libpng16.a" ] && [ -f "$prefix/lib/libjpeg.a" ] && [ -f "$prefix/include/jpegint.h" ] \
    && ! grep -q '__RPCNDR_H__' "$prefix/include/jconfig.h"; then
    echo "image libraries already in $prefix"
    exit 0
fi

# A private apt state: deb-src lines for bookworm, read only by the apt-get calls below.
apt_dir=$work/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
cat > "$apt_dir/sources.list" <<'EOF'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
EOF
apt_private=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=root"
)

src=$work/src
mkdir -p "$src"
if ! ls -d "$src"/libpng1.6-*/ >/dev/null 2>&1 || ! ls -d "$src"/libjpeg-turbo-*/ >/dev/null 2>&1; then
    apt-get "${apt_private[@]}" update -qq
    (cd "$src" && apt-get "${apt_private[@]}" source -qq libpng1.6 libjpeg-turbo)
fi
png_src=$(ls -d "$src"/libpng1.6-*/ | head -n 1)
jpeg_src=$(ls -d "$src"/libjpeg-turbo-*/ | head -n 1)

cmake_common=(
    -G Ninja
    -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON
)

# libpng: static only, against the mingw zlib (its static archive, so nothing needs zlib1.dll).
cmake -S "$png_src" -B "$work/build-png" "${cmake_common[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_FRAMEWORK=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=ON \
    -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include \
    -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
    -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
cmake --build "$work/build-png" --parallel "$jobs"
cmake --install "$work/build-png"

# libjpeg: static only, without the SIMD code (it needs nasm; the product decodes PNG only) and
# without the TurboJPEG API.
cmake -S "$jpeg_src" -B "$work/build-jpeg" "${cmake_common[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_CRT_DLL=ON
cmake --build "$work/build-jpeg" --parallel "$jobs"
cmake --install "$work/build-jpeg"

# The framework's decoder defines JPEG_INTERNALS, which makes jpeglib.h include the private jpegint.h.
cp "$jpeg_src/jpegint.h" "$prefix/include/"

# jconfig.h of a Windows build declares boolean only when the Windows headers (rpcndr.h) have not.
# The framework includes jpeglib.h inside a namespace of its own, after those headers, and names
# that namespace's boolean; both are unsigned char, so declare it always.
sed -i '/#ifndef __RPCNDR_H__/{N;N;s/#ifndef __RPCNDR_H__[^\n]*\n\(typedef unsigned char boolean;\)\n#endif/\1/}' "$prefix/include/jconfig.h"
grep -q '^typedef unsigned char boolean;' "$prefix/include/jconfig.h"
! grep -q '__RPCNDR_H__' "$prefix/include/jconfig.h"

echo "static libpng and libjpeg for Windows in $prefix"
