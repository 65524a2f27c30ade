#!/usr/bin/env bash
# Tests the Windows deliverables under Wine and Xvfb and compares them with the Linux build.
# Usage: wine-tests.sh <windows build folder> <linux build folder> <results folder>
# Runs itself again inside xvfb-run when there is no display. Prints "N passed, N failed" last.
set -uo pipefail

if [ -z "${CORVANTIS_WINE_DISPLAY:-}" ]; then
    export CORVANTIS_WINE_DISPLAY=1
    exec xvfb-run -a -s "-screen 0 1024x900x24" bash "$0" "$@"
fi

win=$(cd "$1" && pwd)
linux=$(cd "$2" && pwd)
results=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$results"
mkdir -p "$results"
results=$(cd "$results" && pwd)

module_bundle=$win/Corvantis_artefacts/Release/VST3/Corvantis.vst3
module=$module_bundle/Contents/x86_64-win/Corvantis.vst3
program=$win/Corvantis_artefacts/Release/Standalone/Corvantis.exe
win_host=$win/tests/windows/CorvantisRenderHost_artefacts/Release/CorvantisRenderHost.exe
linux_bundle=$linux/Corvantis_artefacts/Release/VST3/Corvantis.vst3
linux_host=$linux/tests/windows/CorvantisRenderHost_artefacts/Release/CorvantisRenderHost

passed=0
failed=0
pass() { echo "PASS  $1"; passed=$((passed + 1)); }
fail() { echo "FAIL  $1"; failed=$((failed + 1)); }
expect() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }

# --- The files themselves -------------------------------------------------------------------

objdump=x86_64-w64-mingw32-objdump
$objdump -p "$module" > "$results/module-headers.txt"
$objdump -p "$program" > "$results/program-headers.txt"
echo "exports of $module:"
sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' "$results/module-headers.txt"
expect "the module exports GetPluginFactory, InitDll and ExitDll only" \
    bash "$here/../host/check-exports.sh" "$module" GetPluginFactory InitDll ExitDll
# The program carries the standalone wrapper only: none of the module's entry points.
expect "the standalone program exports none of the module's entry points" \
    bash -c "! grep -Eq '\] (GetPluginFactory|InitDll|ExitDll)$' '$results/program-headers.txt'"

# Release files without debug sections.
for f in "$module" "$program"; do
    expect "$(basename "$f") carries no debug sections ($(( $(stat -c %s "$f") / 1024 )) KB)" \
        bash -c "! $objdump -h '$f' | grep -q '\.debug'"
done

# Only Windows' own DLLs: the compiler runtime and the codecs are linked in.
for f in module program; do
    grep 'DLL Name:' "$results/$f-headers.txt" | awk '{print $3}' | tr 'A-Z' 'a-z' | sort > "$results/$f-imports.txt"
    expect "the $f imports no runtime DLL ($(tr '\n' ' ' < "$results/$f-imports.txt"))" \
        bash -c "! grep -Eq 'libstdc|libgcc|winpthread|zlib|libpng|libjpeg|^lib' '$results/$f-imports.txt'"
done
expect "the standalone program is a GUI program" grep -q 'Subsystem.*(Windows GUI)' "$results/program-headers.txt"

# The icon groups IDI_ICON1 and IDI_ICON2 in both files, each with the 16, 32, 48 and 256 pixel images.
for f in "$module" "$program"; do
    for group in IDI_ICON1 IDI_ICON2; do
        ico=$results/$(basename "$f")-$group.ico
        wrestool -x --type=group_icon --name=$group "$f" > "$ico" 2>/dev/null
        sizes=$(icotool -l "$ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')
        expect "$(basename "$f") holds $group with sizes ${sizes:-none}" test "$sizes" = "16 32 48 256 "
    done
done

# --- Wine -------------------------------------------------------------------------------------

export WINEPREFIX=$results/wineprefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine wineboot -i > "$results/wineboot.log" 2>&1
appdata=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')" 2>/dev/null)
echo "Wine's application-data folder: $appdata"

# Renders: the Linux module in a scratch HOME, the Windows module in the Wine prefix.
linux_home=$(mktemp -d)
# run_linux / run_windows <log name> <host arguments after the module>
run_linux() { local log=$1; shift; HOME=$linux_home "$linux_host" "$linux_bundle" "$@" > "$results/$log.log" 2>&1; }
run_windows() { local log=$1; shift; (cd "$results" && wine "$win_host" "$(winepath -w "$module")" "$@") > "$results/$log.log" 2>&1; }

expect "the Linux render host passes its checks" run_linux linux-host "$results/linux"
expect "the Windows render host loads Corvantis.vst3 under Wine and passes its checks (15 parameters, render, state)" \
    run_windows windows-host windows
tr -d '\r' < "$results/windows-host.log"

compare() { python3 "$here/compare-renders.py" "$@"; }
expect "the Windows render equals the Linux render" compare "$results/windows/render.f32" "$results/linux/render.f32"
expect "the Windows render after restoring its state equals the Linux one" \
    compare "$results/windows/restored.f32" "$results/linux/restored.f32"
expect "the Windows state block is byte-identical to the Linux one" cmp "$results/windows/state.bin" "$results/linux/state.bin"

# State saved by one module, restored by the other.
expect "the Linux module restores the Windows state" run_linux linux-restore "$results/linux" --restore "$results/windows/state.bin"
expect "... and renders what it renders from its own state" \
    compare "$results/linux/restored-from-file.f32" "$results/linux/restored.f32"
expect "the Windows module restores the Linux state" run_windows windows-restore windows --restore "$(winepath -w "$results/linux/state.bin")"
expect "... and renders what it renders from its own state" \
    compare "$results/windows/restored-from-file.f32" "$results/windows/restored.f32"

# A damaged size field in the wrapper's data at the end of the component state: the wrapper skips
# that data and restores the plug-in's own state as usual.
python3 "$here/damage-state.py" "$results/windows/state.bin" "$results/windows/damaged-state.bin" 62
expect "the Windows module restores its state with a damaged wrapper size field" \
    run_windows windows-damaged windows --restore "$(winepath -w "$results/windows/damaged-state.bin")"
expect "... and renders what it renders from its own state" \
    compare "$results/windows/restored-from-file.f32" "$results/windows/restored.f32"
rm -rf "$linux_home"

# The preset folders lie in Wine's application-data folder.
expect "the factory presets are installed under $appdata/Corvantis" \
    test "$(find "$appdata/Corvantis" -name '*.CorvantisPreset' 2>/dev/null | wc -l)" -eq 44
expect "the user folder is there" test -d "$appdata/Corvantis/User"

# A plain file where the preset root belongs: the module must still load, render and save state.
rm -rf "$appdata/Corvantis"
echo "not a folder" > "$appdata/Corvantis"
expect "with the preset root blocked by a file the module still passes its checks" run_windows windows-blocked blocked
expect "... and renders the same" compare "$results/blocked/render.f32" "$results/windows/render.f32"
rm -f "$appdata/Corvantis"

# --- The standalone program -------------------------------------------------------------------

# Width of the largest X window titled "Corvantis" (the program also makes a 1 x 1 one).
window_width() {
    local w
    w=$(xwininfo -root -tree | grep '"Corvantis"' | grep -Eo ' [0-9]+x[0-9]+' | cut -dx -f1 | tr -d ' ' | sort -n | tail -n 1)
    echo "${w:-0}"
}

# run_standalone <name>: starts the program, waits for its window, takes the screenshot <name>.png,
# closes the window with WM_CLOSE (taskkill without /F, as closing it does) and expects exit code 0.
run_standalone() {
    local name=$1 shot=$results/$1.png pid waited=0 running=0 colours code
    wine "$program" > "$results/$name.log" 2>&1 &
    pid=$!
    # The first start in a new Wine prefix takes longer than the later ones.
    while [ "$waited" -lt 60 ] && [ "$(window_width)" -lt 200 ]; do sleep 1; waited=$((waited + 1)); done
    sleep 2
    import -window root "$shot"
    kill -0 "$pid" 2>/dev/null && running=1
    expect "$name: the standalone program is running" test $running = 1
    expect "$name: its window is on the screen after $waited s, $(window_width) pixels wide" test "$(window_width)" -ge 200
    colours=$(identify -format %k "$shot" 2>/dev/null || echo 0)
    expect "$name: the screenshot shows a drawn window ($colours colours, $shot)" test "$colours" -ge 16

    wine taskkill /IM Corvantis.exe >> "$results/$name.log" 2>&1
    # Up to 30 s: on a loaded machine Wine takes a while to deliver WM_CLOSE and wind down.
    for _ in $(seq 1 120); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
    if kill -0 "$pid" 2>/dev/null; then
        fail "$name: the standalone program closes when asked"
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    else
        wait "$pid"
        code=$?
        expect "$name: the standalone program closes when asked, exit code $code" test "$code" = 0
    fi
}

run_standalone standalone
expect "it keeps its settings file in $appdata/Corvantis" test -f "$appdata/Corvantis/Corvantis.settings"

# Neither the preset folders nor the settings file can be written: the program still runs.
rm -rf "$appdata/Corvantis"
echo "not a folder" > "$appdata/Corvantis"
run_standalone standalone-blocked
rm -f "$appdata/Corvantis"

timeout 60 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null

echo
echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
