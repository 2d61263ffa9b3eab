#!/usr/bin/env bash
# Runs the shell loop that README.md shows for checking a folder, exactly as
# written there, on examples/ with the built program as `parser` on PATH, and
# checks that it lists exactly the samples whose expected output has no
# success line.
set -u
: "${PARSER:?PARSER must name the built program}" "${SOURCE_DIR:?}"
cd "$SOURCE_DIR" || exit 1
export LC_ALL=C
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The fenced block between the markers, without its fence lines.
sed -n '/^<!-- loop:start -->$/,/^<!-- loop:end -->$/p' README.md |
  sed '1d;$d' | sed '/^```/d' >"$tmp/loop.sh"
if [[ ! -s $tmp/loop.sh ]]; then
  echo "FAIL: no loop between <!-- loop:start --> and <!-- loop:end --> in README.md"
  exit 1
fi

mkdir "$tmp/bin"
ln -s "$(realpath "$PARSER")" "$tmp/bin/parser"

success=$'Done, no syntax errors detected...\r'
shopt -s nullglob
: >"$tmp/want"
clean=0
for mod in examples/*.mod; do
  if grep -qxF -- "$success" "${mod%.mod}.expected"; then
    clean=$((clean + 1))
  else
    printf '%s\n' "$mod" >>"$tmp/want"
  fi
done
# With only clean or only faulty samples, a loop that lists everything or
# nothing would pass unnoticed.
if ((clean == 0)) || [[ ! -s $tmp/want ]]; then
  echo "FAIL: examples/ needs clean and faulty samples (clean: $clean, faulty: $(wc -l <"$tmp/want"))"
  exit 1
fi

PATH="$tmp/bin:$PATH" sh "$tmp/loop.sh" examples >"$tmp/got"
status=$?
if ((status != 0)); then
  echo "FAIL: the loop ended with status $status"
  exit 1
fi
if ! diff -u "$tmp/want" "$tmp/got"; then
  echo "FAIL: the README loop listed other samples than those without a success line"
  exit 1
fi
echo "ok: the loop listed the $(wc -l <"$tmp/got") faulty samples of $(( clean + $(wc -l <"$tmp/got") ))"
