#!/usr/bin/env bash
# Standard input and pipes in the GNU and JSON forms: checked as they
# stream, with hints from a bounded copy of what was read; and the column of
# a place past the last one a position holds.
set -u
: "${PARSER:?PARSER must name the built program}"
: "${RUN_CHILD:?RUN_CHILD must name the launcher that measures a child}"
export LC_ALL=C
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# An endless stream ends at its first error, with the note for the hints
# left out once (past the 4 MiB read for them, or where the rest had not
# arrived yet), and exit status 1.
out=$(yes | "$PARSER" --format=gnu)
status=$?
error='<stdin>:1:1: error: Error 1: Parser: MODULE expected, Identifier found instead'
long='<stdin>:1:1: note: hints are left out: the source is longer than the 4 MiB read for them'
early='<stdin>:1:1: note: hints are left out: the rest of the stream had not arrived when the error was found'
[[ $status == 1 ]] || fail "yes: exit status $status"
[[ $out == "$error"$'\n'"$long" || $out == "$error"$'\n'"$early" ]] || fail "yes: got [$out]"

# A short stream whose writer has closed it gets its hints, also from the
# text after the fault (the pipe is filled and closed before the check),
# read from the stream's own copy: the hint quotes the token's text.
out=$(python3 -c '
import os, subprocess, sys
r, w = os.pipe()
os.write(w, b"MODULE m; VAR a; PROCEDURE p; BEGIN END p; BEGIN a := p END m;")
os.close(w)
sys.exit(subprocess.run([sys.argv[1], "--format=gnu"], stdin=r).returncode)' "$PARSER")
expected="<stdin>:1:55: error: Error 5: Variable or Constant expected 'P'
<stdin>:1:55: note: 'p' is a procedure, so it has no value to use here: only constants and variables have values, and a procedure is called by its name alone"
[[ $out == "$expected" ]] || fail "short pipe: got [$out]"

# A writer that holds the pipe open after the fault: the finding is answered
# at once, while the writer still holds it, with the note that the hints
# are left out. (The writer holds it for 60 s; 30 s is the deadline.)
mkfifo "$tmp/held"
(printf 'MODULE m; VAR a; BEGIN a = 1 END m;' && exec sleep 60) >"$tmp/held" &
writer=$!
start=$(date +%s%N)
out=$(timeout 30 "$PARSER" --format=gnu <"$tmp/held")
status=$?
took=$((($(date +%s%N) - start) / 1000000))
expected="<stdin>:1:26: error: Error 1: Parser: := expected, = found instead
<stdin>:1:26: note: hints are left out: the rest of the stream had not arrived when the error was found"
if kill -0 "$writer" 2>/dev/null; then
  echo "held-open pipe: answered in $took ms, its writer still holding it"
  kill "$writer"
else
  fail "held-open pipe: answered only after its writer closed it ($took ms)"
fi
[[ $status == 1 && $out == "$expected" ]] || fail "held-open pipe: status $status, got [$out]"

# 300 MB through a pipe (a sparse file fed by RUN_CHILD, a small launcher,
# so that the peak memory is the checker's own), with its error at the very
# end: each form in the console form's memory, plus at most the 4 MiB copy
# kept for the hints and 1 MiB besides.
big=$tmp/big.mod
printf 'MODULE m; (*' >"$big" && truncate -s 314572800 "$big" && printf '*) BEGIN x END m;' >>"$big"
console_peak=
for form in console gnu json github junit; do
  read -r seconds peak status < <("$RUN_CHILD" "$tmp/out" -p "$big" "$PARSER" --format=$form)
  echo "300 MB pipe, --format=$form: peak $peak KB, $seconds s, status $status"
  if [[ $form == console ]]; then
    console_peak=$peak
    [[ $status == 0 ]] || fail "300 MB pipe, console: status $status"
    continue
  fi
  ((status == 1)) || fail "300 MB pipe, $form: status $status"
  if [[ ${PARSER_SANITIZED:-0} == 1 ]]; then
    echo "  (not compared: in a sanitized build the memory is the sanitizer's more than the checker's)"
    continue
  fi
  ((peak <= console_peak + 4096 + 1024)) ||
    fail "300 MB pipe, $form: peak $peak KB past the console's $console_peak KB + 5 MiB"
done
grep -q 'Unknown Identifier' "$tmp/out" || fail "300 MB pipe: no finding in [$(head -c 300 "$tmp/out")]"

# A character past column 2^31 - 1 of its line (a sparse file of 2 GiB):
# its place saturates, its end not before its start.
sparse=$tmp/wide.mod
printf 'MODULE m; BEGIN' >"$sparse" && truncate -s 2147483700 "$sparse" && printf '?' >>"$sparse"
out=$("$PARSER" --format=json "$sparse")
python3 -c '
import json, sys
f = json.loads(sys.argv[1])["findings"][0]
place = (f["line"], f["column"], f["endLine"], f["endColumn"])
sys.exit(0 if f["code"] == "E0" and place == (1, 2147483647, 1, 2147483647) else 1)
' "$out" || fail "sparse file: got $out"

exit $failed
