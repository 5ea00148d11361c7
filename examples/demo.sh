#!/usr/bin/env bash
# Runs both programs on the example files in a fresh folder, with the
# answers piped in, and says where the results are.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$top/build/release}
work=$(mktemp -d "${TMPDIR:-/tmp}/maptext-demo-XXXXXX")
cp "$top/examples/table.txt" "$top/examples/map.txt" "$work/"
cd "$work"

echo "=== Tarsel: map.txt (CC3) into MAP-CC2 through table.txt ==="
printf 'table.txt\nmap.txt\nyes\n' | "$bin/Tarsel"
echo
echo "=== Vennick: the elevations of map.txt onto 0 - 50 ==="
printf 'map.txt\n0\n50\n' | "$bin/Vennick"
echo
echo "=== Vennick: the elevations of MAP-CC2 onto 1 - 3 ==="
printf 'MAP-CC2\n1\n3\n' | "$bin/Vennick"
echo
echo "The results are in $work:"
ls -l "$work"
