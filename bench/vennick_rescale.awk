# Second half of Vennick's job done by hand: every line rebuilt from fields
# 1 to 17 and the 16 elevations mapped from the range found onto a new one,
# rounded half away from zero, with CR LF line ends.
#   mawk -v omin=MIN -v omax=MAX -v nmin=MIN -v nmax=MAX -f vennick_rescale.awk MAP
BEGIN { FS = "\t"; ORS = "\r\n"; b = omax - omin; c = nmax - nmin }
{
  line = ""
  for (i = 1; i <= 17; i++) line = line $i "\t"
  for (i = 18; i <= 33; i++) {
    if ($i ~ /^[0-9]/) {
      p = b == 0 ? 0 : c * (($i - omin) / b)
      line = line (nmin + int(p < 0 ? p - 0.5 : p + 0.5))
    }
    if (i < 33) line = line "\t"
  }
  print line
}
