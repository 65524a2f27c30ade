#!/usr/bin/env bash
# scripts/install-vst3.sh into a scratch HOME: the bundle lands in ~/.vst3, a second run leaves the
# same bundle, and a file left over from an older bundle is gone.
# Usage: install-vst3-test.sh <bundle>
set -euo pipefail
bundle=$(cd "$1" && pwd)
script=$(dirname "$0")/../../scripts/install-vst3.sh
export HOME=$(mktemp -d)
trap 'rm -rf "$HOME"' EXIT

"$script" "$bundle"
installed=$HOME/.vst3/Corvantis.vst3
diff -r "$bundle" "$installed"

touch "$installed/Contents/left-over"
"$script" "$bundle"
diff -r "$bundle" "$installed"
[ "$(ls "$HOME/.vst3")" = "Corvantis.vst3" ]
echo "installed twice into $HOME/.vst3"
