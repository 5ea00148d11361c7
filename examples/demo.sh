#!/usr/bin/env bash
# Runs both programs on the example files in a scratch folder, with the
# answers piped in, and shows each answer after the prompt it answers, as
# a session at a terminal would. The folder is removed at the end, unless
# --keep is given: then the script says where the results are.
#   examples/demo.sh [--keep | --help] [DIRECTORY OF THE PROGRAMS]
set -euo pipefail
keep=false
case "${1:-}" in
  -h | --help)
    sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
  --keep)
    keep=true
    shift
    ;;
  -*)
    echo "demo.sh: no such option: $1 (--keep, --help)" >&2
    exit 64
    ;;
esac
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$top/build/release}
work=$(mktemp -d "${TMPDIR:-/tmp}/maptext-demo-XXXXXX")
$keep || trap 'rm -rf "$work"' EXIT
cp "$top/examples/table.txt" "$top/examples/map.txt" "$work/"
cd "$work"

# Runs the program $1 with the answers that follow, and writes what it
# shows; after each of its prompts comes the answer that it reads there.
converse() {
  local program=$1
  shift
  local answers=("$@") next=0 line="" c
  printf '%s\n' "${answers[@]}" | "$program" |
    while IFS= read -r -d '' -n 1 c; do
      printf '%s' "$c"
      line+=$c
      [ "$c" = $'\n' ] && line=""
      case $line in
        *"translation table: " | *"file name: " | *"minimum: " | *"maximum: " | *"(yes/no) ? ")
          printf '%s\n' "${answers[next]}"
          next=$((next + 1))
          line="" ;;
      esac
    done
}

echo "=== Tarsel: map.txt (CC3) into MAP-CC2 through table.txt ==="
converse "$bin/Tarsel" table.txt map.txt yes
echo
echo "=== Vennick: the elevations of map.txt onto 0 - 50 ==="
converse "$bin/Vennick" map.txt 0 50
echo
echo "=== Vennick: the elevations of MAP-CC2 onto 1 - 3 ==="
converse "$bin/Vennick" MAP-CC2 1 3
echo
if $keep; then
  echo "The results are in $work:"
  ls -l "$work"
else
  echo "Done; the scratch folder is removed (examples/demo.sh --keep keeps it)."
fi
