// What one check found, as data. The core fills it in; every front end (the
// console, the GNU and JSON forms, the language server, the browser page)
// renders it and nothing else.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "failure.h"
#include "symbols.h"

enum class Outcome : std::uint8_t {
  Clean,       // no error: the success line (warnings may come before it)
  Diagnostic,  // an error in the source: the first error finding
  Failure,     // the source could not be checked: the last finding,
               // `failure` says which
};

enum class Severity : std::uint8_t { Error, Warning };

// "error" or "warning", as every form but the console's names a severity.
inline std::string_view SeverityName(Severity severity) {
  constexpr std::string_view kNames[] = {"error", "warning"};
  return kNames[static_cast<int>(severity)];
}

// A place in the source: the line (1-based, counted by the same line-end
// rule as the console's line numbers: CR LF, LF or CR) and the column
// (1-based, in bytes from the start of the line).
struct Position {
  std::int32_t line = 0;
  std::int32_t column = 0;
  bool operator==(const Position&) const = default;
  // In the source's order: by line, then by column.
  auto operator<=>(const Position&) const = default;
};

// A stretch of the source: `start` is its first byte, `end` the byte just
// past its last one (start == end for the point after the last character
// of the source).
struct Span {
  Position start, end;
  bool operator==(const Span&) const = default;
};

// One certain edit that mends a finding: `span` of the checked source is
// replaced by `text` (an empty span inserts, an empty text deletes).
struct Fix {
  Span span;
  std::string text;
  bool operator==(const Fix&) const = default;
};

// A hint: one short sentence on the likely cause of a finding, with a place
// that it refers to where it has one, and the edit that mends the finding
// where exactly one edit does.
struct Hint {
  std::string text;
  std::optional<Span> related;
  std::optional<Fix> fix = std::nullopt;
};

// A warning, the diagnostic that ends a check, or the failure that ends it.
struct Finding {
  Severity severity = Severity::Error;
  // Stable, one per message of the table, warning and failure kind:
  // "E0" ... "E8" (the number of "Error N"), "W1" (the module's closing
  // name), "W2" (code after the module's end), "L1" (a number literal that
  // does not fit, the program's fault), "F1", "F3" ... "F5" (the other
  // failure kinds in their order).
  std::string_view code;
  // The console text ("Error 4: Unknown Identifier"); for a failure the
  // plain English text, the console's being the failure's own message.
  std::string message;
  // How many bytes at the start of `message` only the console shows: the
  // "Warning: " of W1, which the other forms say by the finding's severity.
  std::size_t consolePrefix = 0;
  std::string name;         // the name at fault for E4, E5, E8; else empty
  std::int32_t consoleLine = 0;  // the console's line number; 0 for a failure
  std::optional<Span> span;      // the token at fault; none without a token
  std::vector<Hint> hints;       // filled in only when asked for
};

// The declarations and uses that the parser resolved, recorded only when
// asked for (editors need them; the command line does not).
struct Declaration {
  // What a name names: the one kind that the identifier table, the parser,
  // the recorded names and the hints share.
  enum Kind : std::uint8_t { Const, Var, Procedure, Module } kind = Var;
  std::string name;        // upper case, as the checker compares names
  Span span;               // the name where it is declared
  std::int32_t value = 0;  // a constant's value
  std::int32_t parent = -1;  // the enclosing procedure's index; -1: the module
  // A procedure's or the module's whole text, from its keyword to its final
  // ";" (or as far as the check got).
  std::optional<Span> extent;
};

struct Use {
  Span span;                    // the name where it is used
  std::int32_t declaration = -1;  // index into `declarations`; -1: unknown
};

struct NameIndex {
  std::vector<Declaration> declarations;  // in source order; [0] the module
  std::vector<Use> uses;                  // in source order
  // The module's statements: from its BEGIN to its closing name (or as far
  // as the check got); none where that BEGIN is missing.
  std::optional<Span> moduleBody;
};

// What the parser knew where it stopped at a diagnostic, as data for the
// passes that read a finding after the check (hints): recorded only when
// hints are asked for, on the error path, so a clean source and a check
// without hints never pay for it.
struct FaultFacts {
  // A construct open at the fault, by the part of it that the fault is in.
  enum class Construct : std::uint8_t {
    ModuleHead,      // MODULE ... up to its BEGIN: the module's declarations
    ModuleBody,      // the module's BEGIN ... END
    ProcedureHead,   // PROCEDURE ... up to its BEGIN
    ProcedureBody,   // the procedure's BEGIN ... END
    Block,           // a BEGIN ... END statement
    IfCondition,     // IF or ELSEIF ... THEN
    ThenBranch,      // THEN ... END, after IF or ELSEIF
    ElseBranch,      // ELSE ... END
    WhileCondition,  // WHILE ... DO
    WhileBody,       // DO ... END
  };
  struct Open {
    Construct kind;
    // Its opening keyword: MODULE, PROCEDURE, the block's BEGIN, IF or
    // ELSEIF, ELSE, WHILE.
    Position keyword;
    std::string name;  // the module's or procedure's name, upper case; else empty
  };
  // A declared name visible at the fault.
  struct Name {
    std::string name;  // upper case
    Declaration::Kind kind;
  };

  bool recorded = false;          // the parser stopped at a token and noted these
  std::vector<TSymbol> expected;  // the kinds that could stand there (Error 1); else empty
  TSymbol found = symNone;        // the kind of the token at fault
  std::string name;               // that token's name, upper case, if it is a name
  std::vector<Open> open;         // the constructs open there, innermost first
  // What an END right before the token at fault closed, if one stands there.
  std::optional<Construct> closedBefore;
  std::vector<Name> visibleNames;  // the names visible there (Unknown Identifier only)
  // Where a reading of the text for `open` may start instead of at the
  // text's start: the last token before the fault where the parser took a
  // keyword that opens a construct (MODULE, PROCEDURE, BEGIN, IF, ELSEIF,
  // ELSE, WHILE) or a unit's BEGIN, or started a statement it noted (one in
  // 256), with the constructs open before that token. None before the
  // first.
  struct Restart {
    // A construct open there: its kind, the offset of its keyword, and of
    // the statement it belongs to: an IF's for the branches its ELSEIF and
    // ELSE open, else its keyword's.
    struct Open {
      Construct kind;
      std::uint64_t keyword, statement;
    };
    std::uint64_t at;       // the token's first byte, as an offset into the source
    std::vector<Open> open;  // outermost first
    // At an ELSEIF or ELSE, the IF statement, which the innermost construct
    // was in the middle of; else none.
    std::optional<std::uint64_t> inStatement;
    bool startsStatement;  // a statement, or a construct's keyword that starts one, starts there
  };
  std::optional<Restart> restart;
};

struct CheckResult {
  Outcome outcome = Outcome::Clean;
  // The findings in source order: the warnings, then, unless the source is
  // clean, the diagnostic or the failure that ended the check. A check that
  // goes on after errors has its errors among the warnings, and may still end
  // with a failure.
  std::vector<Finding> findings;
  // With Outcome::Failure; also with a Diagnostic that is a fault of the
  // program the console form reports as a failure (a number that does not
  // convert, see IsProgramFault).
  std::optional<Failure> failure;
  // A check that goes on after errors stopped before the end of the source
  // (maybe): at the cap of errors, after too many errors held back, or at an
  // error that recovery cannot resume from. The names after that place are
  // not recorded.
  bool stoppedEarly = false;
  NameIndex names;                 // filled in only when asked for
  FaultFacts fault;                // filled in only for hints

  // The first error (the diagnostic the console shows), or the failure that
  // ended the check; null for a clean source.
  const Finding* Error() const {
    if (outcome == Outcome::Clean || findings.empty()) return nullptr;
    for (const Finding& f : findings)
      if (f.severity == Severity::Error) return &f;
    return &findings.back();
  }
};

// What a check is to collect beyond the findings.
struct CheckOptions {
  bool recordNames = false;  // fill in CheckResult::names
  bool hints = false;        // fill in Finding::hints
  // Standard input was found closed when the process started (its slot is
  // then held by /dev/null): as the source it fails at the first read.
  bool standardInputClosed = false;
  // Go on after an error, to the end of the source or until maxErrors errors
  // are found; the first error is the one the console shows.
  bool allErrors = false;
  std::int32_t maxErrors = 100;  // at least 1; used with allErrors
};
