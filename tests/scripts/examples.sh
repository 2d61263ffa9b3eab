#!/usr/bin/env bash
# Runs the checker on every sample program under examples/ the way the
# documentation shows it (`parser examples/<name>.mod </dev/null`) and compares
# what it prints, byte for byte, with examples/<name>.expected, and its exit
# status with the one that output implies: 1 after a failure report, else 0.
#
# The one build-dependent field, the code address in a failure report's first
# line, is compared by form only (eight upper-case hexadecimal digits), so the
# samples hold for every build of the same source, sanitizers included.
set -u
: "${PARSER:?PARSER must name the built program}" "${SOURCE_DIR:?}"
cd "$SOURCE_DIR" || exit 1
export LC_ALL=C
shopt -s nullglob
mods=(examples/*.mod)
if ((${#mods[@]} == 0)); then
  echo "FAIL: no examples/*.mod"
  exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

report='^Exception [A-Za-z]+ in Modul [^ ]+ bei [0-9A-F]{8}\.$'
mask_address() { sed -E 's/^(Exception [A-Za-z]+ in Modul [^ ]+ bei )[0-9A-F]{8}\.$/\1XXXXXXXX./' "$1"; }

failed=0
for mod in "${mods[@]}"; do
  expected=${mod%.mod}.expected
  if [[ ! -f $expected ]]; then
    echo "FAIL $mod: no $expected beside it"
    failed=1
    continue
  fi
  "$PARSER" "$mod" </dev/null >"$tmp/out"
  status=$?
  want_status=0
  grep -Eq "$report" "$expected" && want_status=1
  if ! cmp -s <(mask_address "$expected") <(mask_address "$tmp/out"); then
    echo "FAIL $mod: output differs from $expected"
    echo "  expected: $(od -An -c "$expected" | tr -s ' \n' ' ')"
    echo "  actual:   $(od -An -c "$tmp/out" | tr -s ' \n' ' ')"
    failed=1
  elif ((status != want_status)); then
    echo "FAIL $mod: exit status $status, expected $want_status"
    failed=1
  else
    echo "ok   $mod (exit $status)"
  fi
done
exit "$failed"
