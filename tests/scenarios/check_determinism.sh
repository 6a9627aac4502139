#!/bin/sh
# Every scenario, run twice with a wire log: both runs must give the same bytes at the same times.
set -eu
sim=$1
dir=$2
work=$3
mkdir -p "$work"
for scenario in "$dir"/*.scn; do
    name=$(basename "$scenario" .scn)
    "$sim" --script "$scenario" --log "$work/$name.1.log" >/dev/null 2>&1 || true
    "$sim" --script "$scenario" --log "$work/$name.2.log" >/dev/null 2>&1 || true
    if ! cmp -s "$work/$name.1.log" "$work/$name.2.log"; then
        echo "$name: two runs differ"
        diff "$work/$name.1.log" "$work/$name.2.log" | head -20
        exit 1
    fi
    [ -s "$work/$name.1.log" ] || { echo "$name: empty wire log"; exit 1; }
done
