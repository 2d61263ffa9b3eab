#!/usr/bin/env bash
# The include graph points one way: the core (src/, src/hints/) below the
# result, the result below the front ends. Each row below names a layer's
# files and the includes it must not have, and the script fails listing
# every include that breaks a row. CONTRIBUTING.md ("How the include graph
# is checked") shows the same command.
set -u
: "${SOURCE_DIR:?SOURCE_DIR must name the project root}"
cd "$SOURCE_DIR/src" || exit 1
shopt -s nullglob

core=()
for file in *.cpp *.h hints/*.cpp hints/*.h; do
  [[ $file == process_io.* ]] || core+=("$file")  # the descriptors are the front ends'
done
renderers=(cli/console.cpp cli/console.h cli/gnu.cpp cli/json.cpp cli/github.cpp cli/junit.cpp
           cli/forms.h)
below_result=(result.h symbols.h failure.h)

status=0
# forbid WHAT PATTERN FILES...: none of FILES includes a header whose name
# (between the quotes or angle brackets) matches the extended regex PATTERN.
forbid() {
  local what=$1 pattern=$2
  shift 2
  if (($# == 0)); then
    echo "FAIL: $what: no files to check (has the tree moved?)"
    status=1
    return
  fi
  local file hits
  for file in "$@"; do
    if [[ ! -f $file ]]; then
      echo "FAIL: $what: src/$file is not there (has the tree moved?)"
      status=1
    fi
  done
  hits=$(grep -HnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($pattern)[\">]" "$@")
  if [[ -n $hits ]]; then
    echo "FAIL: $what"
    echo "$hits"
    status=1
  fi
}

forbid "the core includes no front end" 'cli/.*|lsp/.*|wasm/.*|process_io\.h' "${core[@]}"
forbid "the renderers include only each other and the core (no descriptor, no terminal)" \
  'cli/(console_run|options|report)\.h|lsp/.*|wasm/.*|process_io\.h|unistd\.h|fcntl\.h|termios\.h' \
  "${renderers[@]}"
forbid "the result and the tables under it include no unit of the check" \
  'scanner\.h|grammar\.h|diagnostics\.h|ident_table\.h|check\.h|hints\.h|hints/.*|fault\.h|rescan\.h' \
  "${below_result[@]}"
forbid "the diagnostics are handed their place, not read from the scanner" \
  'scanner\.h|grammar\.h' diagnostics.cpp diagnostics.h
forbid "the parser fills in the result, not the hints" 'hints\.h|hints/.*' grammar.cpp grammar.h
forbid "the page's glue uses the renderers, not the command line's run" \
  'cli/(console_run|options|report)\.h|process_io\.h|lsp/.*' wasm/*.cpp wasm/*.h
forbid "the language server uses the core, not the command line" 'cli/.*|wasm/.*' lsp/*.cpp lsp/*.h

(( status == 0 )) && echo "the include graph points one way"
exit "$status"
