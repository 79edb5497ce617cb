# The table rows of a nodelist page, the way a sysop would write them by hand in awk:
#   mawk -f rows.awk NODELIST > rows.html
# Zone, host and plain node lines and ";A " comments each give one row, with CR LF;
# the nodes after a region line are numbered by the region until the next host.
# No corner cases: keywords in their usual case, every entry with its six fields.

BEGIN { FS = ","; RS = "\r\n"; ORS = "\r\n" }

function escape(s) {
  gsub(/&/, "\\&amp;", s)
  gsub(/</, "\\&lt;", s)
  gsub(/>/, "\\&gt;", s)
  gsub(/"/, "\\&quot;", s)
  return s
}

function name(s) {
  gsub(/_/, " ", s)
  return escape(s)
}

function row(number) {
  print "<tr><td>" number "</td><td>" name($3) "</td><td>" name($5) "</td><td>" \
        name($4) "</td><td>" escape($6) "</td></tr>"
}

/^;A / { print "<TR><TD colspan=5><center> " escape(substr($0, 4)) "</center></TR></TD>"; next }
/^;/ { next }
/^Zone,/ { zone = $2; net = $2; row("Zone " $2); next }
/^Region,/ { net = $2; next }
/^Host,/ { net = $2; row("Host " $2); next }
/^,/ { row(zone ":" net "/" $2) }
