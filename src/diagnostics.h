// Diagnostics: the line counter, the message table and the reports that end
// a run at the first error in the source.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "symbols.h"

// The number of the source line being read: 1 when scanning starts, raised by
// the scanner at each line end that becomes its look-ahead character (a
// carriage return and line feed pair counting once).
extern std::int32_t LineNr;

// The message table. "%s" marks a text that is filled in.
inline constexpr std::string_view ErrUnexpectedChar =
    "Error 0: Scanner: Unexpected Char Found in Stream";
inline constexpr std::string_view ErrExpected =
    "Error 1: Parser: %s expected, %s found instead";
inline constexpr std::string_view ErrProcedureEnd =
    "Error 3: Procedureend %s expected, but %s found";
inline constexpr std::string_view ErrUnknownIdent = "Error 4: Unknown Identifier";
inline constexpr std::string_view ErrVarOrConstExpected =
    "Error 5: Variable or Constant expected";
inline constexpr std::string_view ErrNoConstAllowed =
    "Error 8: No Constant allowed here";

void InitDiagnostics();

// Writes `message` in the diagnostic line form: LineNr, ": ", the message.
// The run goes on; warnings use this.
void WriteDiagnosticLine(std::string_view message);

// Writes the diagnostic line for `message`, waits for Enter and ends the run
// with exit status 0. The message is written character for character.
[[noreturn]] void ReportError(std::string_view message);

// Reports "Error 1" with the display names of `expected`, in the order given
// and joined by ", ", and the display name of `found`.
[[noreturn]] void ReportExpected(std::initializer_list<TSymbol> expected,
                                 TSymbol found);
