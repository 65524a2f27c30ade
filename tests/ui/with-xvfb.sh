#!/usr/bin/env bash
# Runs a command on a private Xvfb display (1024 x 900, 24 bits).
# Usage: with-xvfb.sh <command> [arguments...]    (exit 77: Xvfb missing, skipped)
set -euo pipefail
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: skipped"; exit 77; }
exec xvfb-run -a -s "-screen 0 1024x900x24" "$@"
