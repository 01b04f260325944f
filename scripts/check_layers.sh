#!/usr/bin/env bash
# Holds the layers: every quoted include of a tracked C++ file must name a
# folder that the table below lets the file's own folder see. Arrows point
# down only: app > cli > the modes > practice > shell > engine > platform;
# the modes never include one another; the back ends under platform/ are named only by
# the front ends (app/, cli/) and by the tests, benchmarks and fuzz targets.
# docs/architecture.md draws the same picture.
#
# Usage: scripts/check_layers.sh [file...]   (default: every tracked file)
set -uo pipefail
cd "$(dirname "$0")/.."

# folder  rule  folders it may include besides its own
# A file belongs to the longest folder of this table its path starts with,
# and so does an included header. "rule" names the layer rule a wrong include
# breaks, for the message.
read -r -d '' kLayers <<'EOF'
app                front  cli tutor generators text copy drills practice shell engine platform platform/terminal platform/audio platform/posix
cli                front  tutor generators text copy drills practice shell engine platform platform/terminal platform/audio platform/posix
tutor              mode   practice shell engine platform
generators         mode   practice shell engine platform
text               mode   practice shell engine platform
copy               mode   practice shell engine platform
drills             mode   practice shell engine platform
practice           shared shell engine platform
shell              shell  engine platform
engine             engine platform
platform           core
platform/terminal  back   platform
platform/audio     back   platform
platform/posix     back   platform
platform/sim       back   platform
harness            check  app cli tutor generators text copy drills practice shell engine platform platform/terminal platform/audio platform/posix platform/sim
tests              check  harness app cli tutor generators text copy drills practice shell engine platform platform/terminal platform/audio platform/posix platform/sim
bench              check  harness app cli tutor generators text copy drills practice shell engine platform platform/terminal platform/audio platform/posix platform/sim
fuzz               check  cli tutor generators text copy drills practice shell engine platform platform/terminal platform/audio platform/posix platform/sim
EOF

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files --cached -- '*.cpp' '*.h')
fi

awk -v layers="$kLayers" '
  function folder_of(path,    best, f) {
    best = ""
    for (f in allowed) {
      if ((path == f || index(path, f "/") == 1) && length(f) > length(best)) best = f
    }
    return best
  }
  function why(rule, from, to) {
    if (rule == "back" && kind[to] == "back") return "a back end never includes another back end"
    if (kind[to] == "back" && rule != "front" && rule != "check")
      return "only app/, cli/ and the tests name a back end (" to "/)"
    if (to == "platform/sim") return "platform/sim/ is the tests\x27 PC; only tests/ and bench/ name it"
    if (rule == "mode" && kind[to] == "mode") return "a mode never includes another mode"
    if (rule == "core") return "the platform core includes nothing above it"
    if (to == "tests") return "only tests/ includes tests/; shared support lives in harness/"
    return "an include runs up the layers (app > cli > modes > practice > shell > engine > platform): " \
           from "/ may include only " allowed[from]
  }
  BEGIN {
    n = split(layers, rows, "\n")
    for (i = 1; i <= n; i++) {
      m = split(rows[i], cols, " ")
      if (m < 2) continue
      kind[cols[1]] = cols[2]
      list = ""
      for (j = 3; j <= m; j++) { may[cols[1], cols[j]] = 1; list = list (list == "" ? "" : " ") cols[j] }
      allowed[cols[1]] = list
    }
    status = 0
  }
  FNR == 1 { from = folder_of(FILENAME) }
  /^[ \t]*#[ \t]*include[ \t]*"/ {
    if (from == "") next
    header = $0
    sub(/^[^"]*"/, "", header)
    sub(/".*$/, "", header)
    if (index(header, "/") == 0) next  # a header beside the file
    dir = header
    sub(/\/[^\/]*$/, "", dir)
    to = folder_of(dir)
    if (to == "" || to == from || may[from, to]) next
    printf "%s:%d: includes \"%s\": layer rule: %s\n", FILENAME, FNR, header, why(kind[from], from, to)
    status = 1
  }
  END {
    if (status == 0) print "layers: clean"
    exit status
  }
' "${files[@]}"
