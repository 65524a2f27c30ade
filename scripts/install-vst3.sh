#!/usr/bin/env bash
# Installs the built VST3 bundle where hosts look for it: ~/.vst3 on Linux (for this user, no root
# needed), the common VST3 folder on Windows (from Git Bash or MSYS2). An installed copy is replaced
# whole, so running it again is harmless.
# Usage: scripts/install-vst3.sh [path/to/Corvantis.vst3]   (default: the Release build in build/)
set -euo pipefail

bundle=${1:-$(dirname "$0")/../build/Corvantis_artefacts/Release/VST3/Corvantis.vst3}
if [ ! -d "$bundle" ]; then
    echo "no bundle at $bundle: build first (./scripts/test.sh or cmake --build build)" >&2
    exit 1
fi
bundle=$(cd "$bundle" && pwd)

case "$(uname -s)" in
    MINGW*|MSYS*|CYGWIN*) folder="${COMMONPROGRAMFILES:-C:/Program Files/Common Files}/VST3" ;;
    *) folder="$HOME/.vst3" ;;
esac

target="$folder/$(basename "$bundle")"
mkdir -p "$folder"
# Copied beside the old bundle first, so that a host never sees half of one.
rm -rf "$target.new"
cp -R "$bundle" "$target.new"
rm -rf "$target"
mv "$target.new" "$target"
echo "installed $target"
