#!/usr/bin/env bash
# Compares the names a built module exports with the expected list: Linux shared objects through
# nm's dynamic symbol table, Windows DLLs through objdump's export table.
# Usage: check-exports.sh <module> <name>...
set -euo pipefail
module=$1
shift

case "$module" in
    *.dll|*/x86_64-win/*)
        objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
        actual=$($objdump -p "$module" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] \(.*\)$/\1/p' | sort) ;;
    *)
        actual=$(nm -D --defined-only --format=posix "$module" | awk '{ print $1 }' | sort) ;;
esac
expected=$(printf '%s\n' "$@" | sort)

if [ "$actual" != "$expected" ]; then
    echo "$module exports $(echo "$actual" | wc -l) names, expected $(echo "$expected" | wc -l):"
    diff <(echo "$expected") <(echo "$actual") || true
    exit 1
fi
echo "$module exports exactly: $(echo $actual)"
