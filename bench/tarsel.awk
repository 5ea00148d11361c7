# Tarsel's job done by hand: every CC3 code in fields 2 to 17 of the
# element lines is looked up in the translation table (84 when it has no
# entry); the header gets the CC2 signature, the CC3-only and free lines
# are dropped, and every line ends with CR.
#   mawk -f tarsel.awk TABLE MAP > MAP-CC2
BEGIN { FS = "\t"; OFS = "\t"; ORS = "\r" }

# The table: entry lines between the first "&" line and the next "#" line.
FNR == NR {
  if (/^&/ && !entries) { entries = 1; next }
  if (/^#/) entries = 0
  if (entries) cc2[$2] = $3
  next
}

FNR == 1 { sub(/^10/, "41"); print; next }
FNR == 2 || FNR == 5 || FNR == 6 { next }
FNR <= 7 { print; next }
!started { if (/^&/) { started = 1; print }; next }
/^#/ { ended = 1 }
ended { print; next }
{
  line = $1
  for (i = 2; i <= 17; i++) line = line OFS (($i in cc2) ? cc2[$i] : 84)
  print line, $18
}
