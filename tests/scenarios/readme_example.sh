#!/bin/sh
# The scenario the README shows under "Writing a scenario" runs as it stands.
set -eu
sim=$1
readme=$2
out=$3
mkdir -p "$(dirname "$out")"
awk '/^## Writing a scenario/ { section = 1 }
     section && /^```/ { if (inside) exit; inside = 1; next }
     inside { print }' "$readme" >"$out"
[ -s "$out" ] || { echo "no scenario found in $readme" >&2; exit 1; }
exec "$sim" --script "$out"
