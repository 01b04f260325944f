#!/usr/bin/env bash
# Holds the layers: every include of a C++ file ("..." or <...>, by its path
# from the top or with "..") that names a folder of the project must name a
# folder that the file's own folder may see. The rows are the build's own:
# each tonelark_layer(<target> <role> SEES <folder>...) call of a tracked
# CMakeLists.txt (cmake/layers.cmake) gives the folder of that CMakeLists.txt
# and what it sees, so the compiler and this check hold one set of rules.
# Arrows point down only: app > cli > the modes > common > shell > engine >
# platform;
# the modes never include one another; the back ends under platform/ are
# named only by the front ends (app/, cli/) and by the tests, benchmarks and
# fuzz targets. docs/architecture.md draws the same picture.
#
# Usage: scripts/check_layers.sh [file...]   (default: every tracked file)
# Files given are taken by their paths from the current folder, which stands
# for the top of the tree.
set -uo pipefail
start=$PWD
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# folder role seen-folders..., one row per tonelark_layer() call.
rows=$(git ls-files --cached -- 'CMakeLists.txt' '*/CMakeLists.txt' | while IFS= read -r list; do
  awk -v folder="$(dirname "$list")" '
    { sub(/#.*/, "") }
    /tonelark_layer\(/ { call = ""; open = 1; sub(/.*tonelark_layer\(/, "") }
    open { call = call " " $0; if (index($0, ")")) { open = 0; sub(/\).*/, "", call); emit(call) } }
    function emit(text,    n, w, i, out) {
      n = split(text, w, " ")
      out = folder " " w[2]
      for (i = 3; i <= n; i++) if (w[i] != "SEES") out = out " " w[i]
      print out
    }' "$list"
done)
if [ -z "$rows" ]; then
  echo "layers: no tonelark_layer() rows found in the CMakeLists.txt files"
  exit 1
fi

if [ $# -gt 0 ]; then
  cd "$start"
  files=("$@")
else
  mapfile -t files < <(git ls-files --cached -- '*.cpp' '*.h')
fi

awk -v layers="$rows" '
  function folder_of(path,    best, f) {
    best = ""
    for (f in kind) {
      if ((path == f || index(path, f "/") == 1) && length(f) > length(best)) best = f
    }
    return best
  }
  # The path of `header` from the top when it is named from file `file`:
  # "a/../b" steps are folded; a path that starts above the top comes back "".
  function from_top(header, file,    dir, n, part, i, out, depth) {
    if (header !~ /(^|\/)\.\.?\//) return header
    dir = file
    if (sub(/\/[^\/]*$/, "", dir) == 0) dir = ""
    n = split((dir == "" ? "" : dir "/") header, part, "/")
    depth = 0
    for (i = 1; i <= n; i++) {
      if (part[i] == "." || part[i] == "") continue
      if (part[i] == "..") { if (depth == 0) return ""; depth--; continue }
      stack[++depth] = part[i]
    }
    out = ""
    for (i = 1; i <= depth; i++) out = out (i > 1 ? "/" : "") stack[i]
    return out
  }
  function why(rule, from, to) {
    if (rule == "back" && kind[to] == "back") return "a back end never includes another back end"
    if (kind[to] == "back" && rule != "front" && rule != "check")
      return "only app/, cli/ and the tests name a back end (" to "/)"
    if (to == "platform/sim") return "platform/sim/ is the tests\x27 PC; only tests/ and bench/ name it"
    if (rule == "mode" && kind[to] == "mode") return "a mode never includes another mode"
    if (rule == "core") return "the platform core includes nothing above it"
    if (to == "tests") return "only tests/ includes tests/; shared support lives in harness/"
    return "an include runs up the layers (app > cli > modes > common > shell > engine > platform): " \
           from "/ may include only " (allowed[from] == "" ? "itself" : allowed[from])
  }
  BEGIN {
    n = split(layers, rows, "\n")
    for (i = 1; i <= n; i++) {
      m = split(rows[i], cols, " ")
      if (m < 2 || (cols[1] in kind)) continue
      kind[cols[1]] = cols[2]
      list = ""
      for (j = 3; j <= m; j++) { may[cols[1], cols[j]] = 1; list = list (list == "" ? "" : " ") cols[j] }
      allowed[cols[1]] = list
    }
    status = 0
  }
  FNR == 1 { from = folder_of(FILENAME) }
  /^[ \t]*#[ \t]*include[ \t]*["<]/ {
    if (from == "") next
    named = $0
    sub(/^[^"<]*["<]/, "", named)
    sub(/[">].*$/, "", named)
    header = from_top(named, FILENAME)
    if (header == "") {
      printf "%s:%d: includes \"%s\": layer rule: an include never reaches above the top of the tree\n", FILENAME, FNR, named
      status = 1
      next
    }
    if (index(header, "/") == 0) next  # a header beside the file, or a system header
    dir = header
    sub(/\/[^\/]*$/, "", dir)
    to = folder_of(dir)
    if (to == "" || to == from || may[from, to]) next
    printf "%s:%d: includes \"%s\": layer rule: %s\n", FILENAME, FNR, named, why(kind[from], from, to)
    status = 1
  }
  END {
    if (status == 0) print "layers: clean"
    exit status
  }
' "${files[@]}"
