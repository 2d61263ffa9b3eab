// The output forms of the command line beside the console form: each
// renders one file's result and nothing else.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "result.h"

// The GNU form: a line "FILE:LINE:COLUMN: error: MESSAGE" (or "warning:")
// per finding, a "FILE:LINE:COLUMN: note: HINT" line after it per hint, and
// "FILE: error: MESSAGE" for a failure without a position. Line feeds end
// the lines; a clean file without warnings gives nothing.
std::string GnuText(const CheckResult& result, std::string_view file);

// A finding's message as the lines of the GNU and GitHub forms show it: a
// warning's without what only the console shows (Finding::consolePrefix),
// the name at fault after it in single quotes where the console leaves it
// out, every byte outside printable ASCII written as \xHH.
std::string GnuMessage(const Finding& finding);

// Where a hint is placed: where it points, or else where its finding is.
inline const std::optional<Span>& HintPlace(const Finding& finding, const Hint& hint) {
  return hint.related ? hint.related : finding.span;
}

// Appends `text` with every byte outside printable ASCII (0x20 to 0x7E)
// written as \xHH, so that no raw byte of a source reaches a terminal.
void AppendPrintable(std::string& out, std::string_view text);

// Appends a file name with its control bytes (0x00 to 0x1F, 0x7F) written
// as \xHH, so that it cannot break a line; other bytes are kept, so that a
// name in UTF-8 still names its file.
void AppendFileName(std::string& out, std::string_view file);

// The JSON form: one object on one line (JSON Lines), ending in a line feed.
std::string JsonLine(const CheckResult& result, std::string_view file);

// The GitHub form: a workflow command per finding, "::error file=FILE,
// line=L,col=C,endLine=L,endColumn=C,title=TITLE::MESSAGE" (or
// "::warning"), with the finding's hints in the message; nothing for a
// clean file without warnings.
std::string GithubText(const CheckResult& result, std::string_view file);

// The JUnit form is the command line's own (cli/junit.h): its XML library
// stays out of the WebAssembly build that shares these renderers.
