// Diagnostics: the line counter, the message table, and the one place where
// a diagnostic ends a check. Findings go into the result of the check being
// run; nothing is printed here.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "result.h"
#include "symbols.h"

// The number of the source line being read: 1 when scanning starts, raised by
// the scanner at each line end that becomes its look-ahead character (a
// carriage return and line feed pair counting once).
extern std::int32_t LineNr;

// A message of the table: its stable code and its text; "%s" marks a text
// that is filled in. `consolePrefix` counts the bytes at the start of the
// text that only the console form shows ("Warning: ", 9 bytes).
struct TMessage {
  std::string_view code;
  std::string_view text;
  std::size_t consolePrefix = 0;
};

inline constexpr TMessage ErrUnexpectedChar{
    "E0", "Error 0: Scanner: Unexpected Char Found in Stream"};
inline constexpr TMessage ErrExpected{"E1", "Error 1: Parser: %s expected, %s found instead"};
inline constexpr TMessage ErrProcedureEnd{"E3", "Error 3: Procedureend %s expected, but %s found"};
inline constexpr TMessage ErrUnknownIdent{"E4", "Error 4: Unknown Identifier"};
inline constexpr TMessage ErrVarOrConstExpected{"E5", "Error 5: Variable or Constant expected"};
inline constexpr TMessage ErrNoConstAllowed{"E8", "Error 8: No Constant allowed here"};
inline constexpr TMessage WarnModuleEnd{"W1", "Warning: Module ID <> End ID", 9};
inline constexpr TMessage WarnCodeAfterEnd{"W2", "Code after Module END is ignored!"};

// The number of tokens scanned so far in the check, raised by the scanner
// (wrapping around is harmless: only differences are taken).
extern std::uint32_t TokenCount;

// Thrown once a diagnostic is in the result: ends the check.
struct RunEnded {};

// Where a finding is: the place of the current token, handed over by the
// check's scanner (diagnostics sit below it and do not read it themselves).
using PlaceOfToken = Span (*)();

// Thrown by an error in a check that goes on after errors: the parser
// resumes at the next token that can restart a construct.
struct Resync {};

// Starts a check that records its findings in `result`, each at the place
// that `place` gives when it is found. With `maxErrors` above 0 the check
// goes on after an error until it has recorded that many; with 0 the first
// error ends it.
void InitDiagnostics(CheckResult& result, PlaceOfToken place, std::int32_t maxErrors = 0);

// Whether this check goes on after errors.
bool GoesOnAfterErrors();

// Whether no error has been raised yet in this check.
bool NoErrorYet();

// Notes that the parser resumes at the current token after an error.
void Resynchronised();

// Notes that the current token surely starts a construct anew (a statement
// after the ";" that recovery resumed at): a finding from here on is heard.
void SureRestart();

// Records the warning `m` at the current token; the check goes on.
void Warn(const TMessage& m);

// Ends the check with `finding` as its diagnostic: the one way a diagnostic
// ends a check. In a check that goes on after errors, records it instead and
// throws Resync.
[[noreturn]] void EndWithDiagnostic(Finding finding);

// Ends the check with `m` at the current token, its text filled in with
// `args`; `name` is the name at fault, where the message does not show it.
[[noreturn]] void ReportError(const TMessage& m, std::initializer_list<std::string_view> args = {},
                              std::string_view name = {});

// The same for an error in the use of a name, after which the grammar is
// intact: a check that goes on after errors records it and returns, so that
// the parse goes on where it is.
void ReportNameError(const TMessage& m, std::initializer_list<std::string_view> args = {},
                     std::string_view name = {});

// Reports "Error 1" with the display names of `expected`, in the order given
// and joined by ", ", and the display name of `found`.
[[noreturn]] void ReportExpected(std::initializer_list<TSymbol> expected, TSymbol found);

// `pattern` with each "%s", "%d" or "%p" replaced by the next of `args`, in
// order. Only the pattern is scanned for placeholders; the arguments are
// copied unchanged, so source text can never act as a format.
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args);
