#!/usr/bin/env bash
# Starts the standalone program under Xvfb with a scratch HOME, takes a screenshot after a few
# seconds and checks that the program is still running and drew something.
# Usage: standalone-smoke.sh <program> <screenshot.png>    (exit 77: tools missing, skipped)
set -euo pipefail

program=$1
shot=$2
for tool in xvfb-run import identify; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: skipped"; exit 77; }
done

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home
rm -f "$shot"

xvfb-run -a -s "-screen 0 1024x900x24" bash -c '
    "$1" &
    pid=$!
    sleep 5
    import -window root "$2"
    alive=0
    kill -0 "$pid" 2>/dev/null && alive=1
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [ "$alive" != 1 ]; then echo "the standalone program ended early"; exit 1; fi
' smoke "$program" "$shot"

# An empty screen has one colour; a drawn window has many.
colours=$(identify -format %k "$shot")
echo "screenshot $shot: $colours colours"
if [ "$colours" -lt 16 ]; then echo "nothing was drawn"; exit 1; fi
echo "standalone program ran for 5 s under Xvfb"
