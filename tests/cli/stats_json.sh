#!/usr/bin/env bash
# `tonelark stats --json` on a history with a session of each drill, checked
# with jq against the shape the man page documents, then for its figures.
#
#   stats_json.sh BINARY
set -euo pipefail
binary=$1
work=$(mktemp -d /tmp/tonelark-stats-json.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tonelark"
cat > "$work/tonelark/copy-history" <<'HISTORY'
# Tonelark copy practice: one session a line
2026-12-20T18:00:00Z wpm=18 koch=4 groups=20/20 E=30/32 T=25/28 ,=1/2
2026-12-21T18:00:00Z drill=calls wpm=20 calls=50/50 right=38 score=51234 top=27
2026-12-22T18:30:00Z drill=icr wpm=20 chars=6/6 react=210 E=412,380,x T=300,320,350
2026-12-23T18:00:00Z wpm=22 groups=10/10 material=words whole=7/10 E=20/22
HISTORY
out=$(cd "$work" && XDG_DATA_HOME="$work" "$binary" stats --json)

shape='
  def number_or_null: type == "number" or . == null;
  def char_record:
    keys == ["char", "median_ms", "right", "sent"]
    and (.char | type == "string" and length == 1)
    and (.right | type == "number") and (.sent | type == "number") and .right <= .sent
    and (.median_ms | number_or_null);
  def session_record:
    keys == ["chars", "drill", "right", "score", "sent", "started_at", "top_wpm", "wpm"]
    and (.started_at | type == "string" and test("^[0-9]{4}-[0-9]{2}-[0-9]{2}T"))
    and (.drill | IN("copy", "calls", "icr"))
    and (.wpm | type == "number")
    and (.right | type == "number") and (.sent | type == "number") and .right <= .sent
    and (.score | number_or_null) and (.top_wpm | number_or_null)
    and (.chars | type == "array" and all(char_record));
  keys == ["sessions"] and (.sessions | type == "array" and all(session_record))'
jq -e "$shape" <<<"$out" > /dev/null || { echo "FAIL: not the documented shape: $out"; exit 1; }

figures='
  [.sessions[].drill] == ["copy", "calls", "icr", "copy"]
  and .sessions[0].right == 56 and .sessions[0].sent == 62
  and (.sessions[0].chars | map(.char)) == [",", "E", "T"]
  and .sessions[1].score == 51234 and .sessions[1].top_wpm == 27 and .sessions[1].chars == []
  and .sessions[2].right == 5 and .sessions[2].sent == 6
  and (.sessions[2].chars | map(.median_ms)) == [396, 320]
  and .sessions[3].wpm == 22'
jq -e "$figures" <<<"$out" > /dev/null || { echo "FAIL: the figures are not the history's: $out"; exit 1; }
echo PASS
