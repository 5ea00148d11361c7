# First half of Vennick's job done by hand: the lowest and highest of the
# 16 elevations (fields 18 to 33) of every line of a CC3 map.
#   mawk -f vennick_range.awk MAP
BEGIN { FS = "\t"; min = -1; max = -1 }
{
  for (i = 18; i <= 33; i++) {
    if ($i ~ /^[0-9]/) {
      v = $i + 0
      if (min < 0 || v < min) min = v
      if (max < 0 || v > max) max = v
    }
  }
}
END { print min, max }
