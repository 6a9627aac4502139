#!/bin/sh
# The committed built-in font data are what the generator makes from the installed faces: run it
# into an empty folder and compare every file, both ways, byte for byte.
set -eu
generator=$1
committed=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
if ! "$generator" --quiet "$work"; then
    echo "veka5-fontgen failed (are FreeType and the font packages installed? scripts/install-deps)"
    exit 1
fi
status=0
for file in "$work"/*; do
    name=$(basename "$file")
    if [ ! -e "$committed/$name" ]; then
        echo "$name: generated but not committed"
        status=1
    elif ! cmp -s "$committed/$name" "$file"; then
        echo "$name: differs from a fresh run"
        diff "$committed/$name" "$file" | head -10
        status=1
    fi
done
for file in "$committed"/*; do
    name=$(basename "$file")
    if [ ! -e "$work/$name" ]; then
        echo "$name: committed but no longer generated"
        status=1
    fi
done
if [ "$status" -ne 0 ]; then
    echo "Installed:"
    dpkg-query -W libfreetype6 fonts-liberation2 fonts-dejavu-core 2>/dev/null || true
    echo "Run scripts/generate-fonts to bring the committed data up to date."
fi
exit "$status"
