#!/bin/sh
# Vennick's job done by hand with mawk, on a CC3 map: one pass for the
# range, then one pass that writes the rescaled map to standard output.
#   vennick_peer.sh MAP NEWMIN NEWMAX > NEWE-CC3.txt
set -eu
here=$(dirname "$0")
set -- "$1" "$2" "$3" $(mawk -f "$here/vennick_range.awk" "$1")
exec mawk -v omin="$4" -v omax="$5" -v nmin="$2" -v nmax="$3" \
  -f "$here/vennick_rescale.awk" "$1"
