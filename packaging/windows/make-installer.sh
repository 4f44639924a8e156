#!/usr/bin/env bash
# Builds velmora-setup.exe from the two Windows builds, each brought up to date first (a missing
# one is configured with its preset).
#   make-installer.sh OUTFILE [WIN32_BUILD_DIR WIN64_BUILD_DIR]   (default: build/win32, build/win64)
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
root=$(readlink -f "$here/../..")
out=$(realpath -m "$1")
win32=${2:-$root/build/win32}
win64=${3:-$root/build/win64}

for preset in win32 win64; do
    dir=$win32
    [ "$preset" = win64 ] && dir=$win64
    [ -f "$dir/CMakeCache.txt" ] || (cd "$root" && cmake --preset "$preset" >/dev/null)
    cmake --build "$dir" -j 6 --target velmora QuorvexSCR2 >/dev/null
done
mkdir -p "$(dirname "$out")"
makensis -V2 -NOCD -DWIN32_DIR="$win32" -DWIN64_DIR="$win64" -DMEDIA_DIR="$root/resources/install" \
    -DOUTFILE="$out" "$here/velmora.nsi"
