#!/usr/bin/env bash
# Draws every picture into a scratch folder and compares it byte for byte with the committed one.
# Usage: check-artwork.sh <CorvantisArtwork> <font folder> <committed images>   (exit 77: fonts missing)
set -euo pipefail

generator=$1
fonts=$2
committed=$3
for face in DejaVuSans.ttf DejaVuSans-Bold.ttf; do
    [ -f "$fonts/$face" ] || { echo "$fonts/$face is missing (fonts-dejavu-core): skipped"; exit 77; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$generator" "$fonts" "$scratch"

status=0
for drawn in "$scratch"/*.png; do
    name=$(basename "$drawn")
    if ! cmp -s "$drawn" "$committed/$name"; then
        echo "$name differs from the committed picture (build the regenerate-images target and commit)"
        status=1
    fi
done
count=$(ls "$scratch"/*.png | wc -l)
[ "$status" -eq 0 ] && echo "$count pictures match the committed files"
exit $status
