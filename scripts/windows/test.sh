#!/usr/bin/env bash
# Cross-builds both Windows deliverables (the VST3 module and the standalone program) with
# mingw-w64 and tests them under Wine and Xvfb against the Linux build of the same sources.
# Installs what it needs first (as root or through sudo). Everything lands in build-windows/.
# Not part of ./scripts/test.sh; CI runs it when CORVANTIS_WINDOWS=1.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
out=$root/build-windows
jobs=${CORVANTIS_JOBS:-4}
start=$(date +%s)

./scripts/install-deps.sh \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev \
  libz-mingw-w64-dev wine wine64 icoutils dpkg-dev ccache x11-utils

./scripts/windows/build-image-libs.sh "$out/deps" "$out/prefix"

export CCACHE_BASEDIR=$root
launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
juce_dir=$(dirname "$(dpkg -L juce-modules-source | grep '/JUCEConfig.cmake$' | head -n 1)")

# Windows: JUCE from the same Debian packages, its Linux juceaide for the generated sources and
# the icon, and a no-op attrib for the bundle step (scripts/windows/bin).
PATH=$root/scripts/windows/bin:$PATH cmake -S . -B "$out/win" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/x86_64-w64-mingw32.cmake" \
    -DCORVANTIS_WINDOWS_PREFIX="$out/prefix" -DJUCE_DIR="$juce_dir" \
    -DCORVANTIS_BUILD_TESTS=OFF -DCORVANTIS_BUILD_BENCHMARKS=OFF -DCORVANTIS_RENDER_HOST=ON
PATH=$root/scripts/windows/bin:$PATH cmake --build "$out/win" --parallel "$jobs" \
    --target Corvantis_VST3 Corvantis_Standalone CorvantisRenderHost

# Linux: the module and the render host to compare with.
cmake -S . -B "$out/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
    -DCORVANTIS_BUILD_TESTS=OFF -DCORVANTIS_BUILD_BENCHMARKS=OFF -DCORVANTIS_RENDER_HOST=ON
cmake --build "$out/linux" --parallel "$jobs" --target Corvantis_VST3 CorvantisRenderHost

built=$(date +%s)
echo "built in $((built - start)) s"

status=0
bash tests/windows/wine-tests.sh "$out/win" "$out/linux" "$out/results" || status=$?
echo "Windows build and tests took $(( $(date +%s) - start )) s"
exit $status
