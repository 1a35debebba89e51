#!/bin/sh
# Makes wine's prefix (WINEPREFIX) for the Windows tests: wine EMULATOR runs
# wineboot. Wine's first start in a fresh prefix has been seen to fail now
# and then while loading its own kernel32.dll, so a failed start is tried
# once more, in a prefix made anew.
emulator=$1
"$emulator" wineboot --init && exit 0
echo "wineboot failed; making the prefix again" >&2
rm -rf "$WINEPREFIX"
exec "$emulator" wineboot --init
