#!/usr/bin/env bash
# Starts the standalone program under Xvfb with a scratch HOME, takes a screenshot after a few
# seconds and checks that the program is still running, drew something, and shows the plug-in's own
# window at 600 x 775: the window's editor area must match the editor rendered without a display.
# Usage: standalone-smoke.sh <program> <screenshot.png> <editor-shot-program>    (exit 77: tools missing, skipped)
set -euo pipefail

program=$1
shot=$2
editorShot=$3
for tool in xvfb-run import identify compare convert xwininfo; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: skipped"; exit 77; }
done

home=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$home" "$work"' EXIT
export HOME=$home
rm -f "$shot"

xvfb-run -a -s "-screen 0 1024x900x24" bash -c '
    "$1" &
    pid=$!
    sleep 5
    import -window root "$2"
    xwininfo -root -tree | grep "\"Corvantis\": (" | head -1 > "$3" || true
    alive=0
    kill -0 "$pid" 2>/dev/null && alive=1
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [ "$alive" != 1 ]; then echo "the standalone program ended early"; exit 1; fi
' smoke "$program" "$shot" "$work/window.txt"

# An empty screen has one colour; a drawn window has many.
colours=$(identify -format %k "$shot")
echo "screenshot $shot: $colours colours"
if [ "$colours" -lt 16 ]; then echo "nothing was drawn"; exit 1; fi

# The framework's window: a 4-pixel border round the content, title and notification bars above
# the editor, so the editor is 600 x 775 exactly when the window is 608 wide and it fills the
# bottom 775 rows inside the border.
# A line of the window tree: ... "Corvantis": ("Corvantis" "Corvantis")  608x839+211+34  +211+34
read -r w h x y < <(sed -E 's/.* ([0-9]+)x([0-9]+)[+-][0-9]+[+-][0-9]+ +\+([0-9]+)\+([0-9]+).*/\1 \2 \3 \4/' "$work/window.txt") || true
echo "window Corvantis: ${w} x ${h} at ${x}, ${y}"
if [ -z "$w" ] || [ "$w" != 608 ]; then echo "the window is not the 600-pixel editor in its border"; exit 1; fi

HOME=$home "$editorShot" "$work/editor.png" 600 775 >/dev/null
convert "$shot" -crop "600x775+$((x + 4))+$((y + h - 4 - 775))" +repage "$work/shown.png"
differing=$(compare -metric AE -fuzz 12% "$work/shown.png" "$work/editor.png" null: 2>&1 || true)
echo "editor area: $differing of 465000 pixels differ from the headless render"
# Allowed: the mono-input toggle, which only the standalone program shows, and the marker.
if [ "${differing%%.*}" -gt 6000 ]; then echo "the window does not show the editor at 600 x 775"; exit 1; fi
echo "standalone program ran for 5 s under Xvfb and showed the editor at 600 x 775"
