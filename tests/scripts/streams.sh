#!/usr/bin/env bash
# Standard input and pipes in the GNU and JSON forms: checked as they
# stream, with hints from a bounded copy of what was read; and the column of
# a place past the last one a position holds.
set -u
: "${PARSER:?PARSER must name the built program}"
export LC_ALL=C
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# An endless stream ends at its first error, with the note for the hints
# left out once, and exit status 1.
out=$(yes | "$PARSER" --format=gnu)
status=$?
expected='<stdin>:1:1: error: Error 1: Parser: MODULE expected, Identifier found instead
<stdin>:1:1: note: hints are left out: the source is longer than the 4 MiB read for them'
[[ $status == 1 ]] || fail "yes: exit status $status"
[[ $out == "$expected" ]] || fail "yes: got [$out]"

# A short stream gets its hints, also from the text after the fault.
out=$(printf 'MODULE m; VAR a; BEGIN a = 1 END m;' | "$PARSER" --format=gnu)
expected="<stdin>:1:26: error: Error 1: Parser: := expected, = found instead
<stdin>:1:26: note: an assignment is written ':='; '=' compares two values in a condition"
[[ $out == "$expected" ]] || fail "short pipe: got [$out]"

# 300 MB through a pipe, with its error at the very end, in bounded memory.
python3 - "$PARSER" <<'PY' || failed=1
import resource, subprocess, sys, threading
p = subprocess.Popen([sys.argv[1], "--format=json"], stdin=subprocess.PIPE,
                     stdout=subprocess.PIPE)
def feed():
    p.stdin.write(b"MODULE m; (*")
    chunk = b"y\n" * (1 << 19)
    for _ in range(300):
        p.stdin.write(chunk)
    p.stdin.write(b"*) BEGIN x END m;")
    p.stdin.close()
feeder = threading.Thread(target=feed)
feeder.start()
out = p.stdout.read()
p.wait()
feeder.join()
peak_kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
ok = p.returncode == 1 and b'"code":"E4"' in out and peak_kb < 64 * 1024
print(("" if ok else "FAIL: ") + f"300 MB pipe: status {p.returncode}, peak {peak_kb} KB")
sys.exit(0 if ok else 1)
PY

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
