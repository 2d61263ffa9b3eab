#include "grammar.h"

#include <string>

#include "diagnostics.h"
#include "failure.h"
#include "ident_table.h"
#include "scanner.h"

// Every Parse function is entered with the first token of its construct
// current and returns with the first token after it current. Every lookup
// uses the visible count of the innermost statement sequence; every
// declaration raises the count of the declaration part being parsed.
// Diagnostics end the check where they are found (ReportError and its
// kin never return); warnings are recorded and the parse goes on.

namespace {

std::int32_t Nesting = 0;
std::int32_t MaxNesting = kMaxNesting;

// ---- The names resolved, for editors --------------------------------------
//
// Recorded only when a check asks for them: each declaration and each use
// with the declaration it resolved to. Names is null otherwise, and the
// parser pays one test per declaration and lookup.

NameIndex* Names = nullptr;
std::vector<std::int32_t> DeclarationOfEntry;  // table index -> declaration
std::int32_t OpenProcedure = -1;               // the innermost, or -1

std::int32_t RecordDeclaration(Declaration::Kind kind, const Span& at, std::int32_t entry) {
  const auto index = static_cast<std::int32_t>(Names->declarations.size());
  Names->declarations.push_back({kind, std::string(Id), at, Num, OpenProcedure, {}});
  if (entry >= 0) {
    if (DeclarationOfEntry.size() <= static_cast<std::size_t>(entry))
      DeclarationOfEntry.resize(static_cast<std::size_t>(entry) + 1, -1);
    DeclarationOfEntry[static_cast<std::size_t>(entry)] = index;
  }
  return index;
}

void RecordUse(std::int32_t entry) {
  Names->uses.push_back({TokenSpan(), entry > 0 ? DeclarationOfEntry[entry] : -1});
}

// Declares the current name with `kind` in the table, and records it.
void Declare(Declaration::Kind kind, std::int32_t& identCount, const Span& at) {
  AddIdent(kind, ScannedName, identCount);
  if (Names) RecordDeclaration(kind, at, identCount);
}

// The current name looked up in the table, the use recorded.
std::int32_t Lookup(std::int32_t identCount) {
  const std::int32_t i = FindIdent(ScannedName, identCount);
  if (Names) RecordUse(i);
  return i;
}

// Where the current token lies, when names are recorded.
Span HereIfRecording() { return Names ? TokenSpan() : Span{}; }

// Ends the text of declaration `d` (a procedure or the module) with the
// current token.
void CloseExtent(std::int32_t d) {
  Span& extent = *Names->declarations[d].extent;
  extent.end = TokenSpan().end;
}

// ---- What the passes after the check need from the parser -------------------
//
// Fault is null unless the check asks for hints; it is written only on the
// way to an error, never while parsing goes well.

FaultFacts* Fault = nullptr;

// Notes the token at fault, when the check records the fault.
void NoteFault() {
  if (!Fault) return;
  Fault->recorded = true;
  Fault->found = Sym;
  if (Sym == symIdent) Fault->name = Id;
}

// Ends the check with `m` at the current token, as ReportError does, after
// noting the fault.
[[noreturn, gnu::cold, gnu::noinline]] void ReportFault(
    const TMessage& m, std::initializer_list<std::string_view> args = {},
    std::string_view name = {}) {
  NoteFault();
  ReportError(m, args, name);
}

// Ends the check with "expected ..., found" the current token, after
// noting the kinds that could have stood there.
[[noreturn, gnu::cold, gnu::noinline]] void ReportExpectedHere(
    std::initializer_list<TSymbol> expected) {
  NoteFault();
  if (Fault) Fault->expected.assign(expected);
  ReportExpected(expected, Sym);
}

// Ends the check with "Unknown Identifier" for the current name, after
// noting the names that were visible there.
[[noreturn, gnu::cold, gnu::noinline]] void ReportUnknownIdent(std::int32_t identCount) {
  if (Fault)
    for (std::int32_t i = 1; i <= identCount; ++i)
      Fault->visibleNames.push_back({IdentList[i].Name, IdentList[i].Kind});
  ReportFault(ErrUnknownIdent, {}, Id);
}

// Guards each rule through which the parser recurses, so that a source
// nested deeper than MaxNesting ends with a stack-overflow failure long
// before the stack itself runs out.
struct NestingGuard {
  NestingGuard() {
    if (++Nesting > MaxNesting)
      RaiseFailure(FailureKind::StackOverflow);
  }
  ~NestingGuard() { --Nesting; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
};

// The current token must be of kind `s`; does not advance.
void Expect(TSymbol s) {
  if (Sym != s) ReportExpectedHere({s});
}

// The current token must be of kind `s`; advances past it.
void Take(TSymbol s) {
  Expect(s);
  GetSymbol();
}

bool IsAdditive(TSymbol s) { return s >= symPlus && s <= symMinus; }
bool IsMultiplicative(TSymbol s) { return s >= symTimes && s <= symSlash; }
bool IsRelation(TSymbol s) { return s >= symEql && s <= symNeq; }
bool IsDeclaration(TSymbol s) { return s >= symVar && s <= symProcedure; }

std::int32_t ParseDeclarations(std::int32_t identCount);
void ParseStatementSequence(std::int32_t identCount);
void ParseExpression(std::int32_t identCount);

// VarDecl = Identifier { "," Identifier }
void ParseVarDecl(std::int32_t& identCount) {
  Expect(symIdent);
  Declare(Declaration::Var, identCount, HereIfRecording());
  GetSymbol();
  while (Sym == symComma) {
    GetSymbol();
    Expect(symIdent);
    Declare(Declaration::Var, identCount, HereIfRecording());
    GetSymbol();
  }
}

// ConstDecl = Identifier "=" Integer
void ParseConstDecl(std::int32_t& identCount) {
  Expect(symIdent);
  const Span at = HereIfRecording();
  GetSymbol();
  Take(symEql);
  Expect(symNumber);
  Declare(Declaration::Const, identCount, at);  // the scanner still holds the constant's name
  GetSymbol();
}

// ProcedureDecl = "PROCEDURE" Identifier ";" Declarations
//                 "BEGIN" StatementSequence "END" Identifier ";"
void ParseProcedureDecl(std::int32_t& identCount) {
  const NestingGuard guard;
  const Span keyword = HereIfRecording();
  Take(symProcedure);
  Expect(symIdent);
  Declare(Declaration::Procedure, identCount, HereIfRecording());
  // The opening name stays in the table at this index until the procedure's
  // end: its own declarations go above it.
  const std::int32_t self = identCount;
  const std::int32_t outer = OpenProcedure;
  if (Names) {
    OpenProcedure = DeclarationOfEntry[self];
    Names->declarations[OpenProcedure].extent = Span{keyword.start, keyword.start};
  }
  GetSymbol();
  Take(symSemicolon);
  const std::int32_t innerCount = ParseDeclarations(identCount);
  Take(symBegin);
  ParseStatementSequence(innerCount);
  Take(symEnd);
  Expect(symIdent);
  const std::string_view name = IdentList[self].Name;
  // Only the procedure's own name is a use of it; another is none.
  if (Names) RecordUse(Id == name ? self : 0);
  if (Id != name) ReportFault(ErrProcedureEnd, {name, Id});
  GetSymbol();
  if (Names) CloseExtent(OpenProcedure);
  Take(symSemicolon);
  OpenProcedure = outer;
}

// A VAR or CONST section: its keyword, then declarations, each closed by
// ";", for as long as a name follows.
void ParseSection(void (*parseDecl)(std::int32_t&), std::int32_t& identCount) {
  GetSymbol();
  do {
    parseDecl(identCount);
    Take(symSemicolon);
  } while (Sym == symIdent);
}

// Declarations = { "VAR" VarDecl ";" { VarDecl ";" }
//                | "CONST" ConstDecl ";" { ConstDecl ";" }
//                | ProcedureDecl }
std::int32_t ParseDeclarations(std::int32_t identCount) {
  while (IsDeclaration(Sym)) {
    if (Sym == symVar)
      ParseSection(ParseVarDecl, identCount);
    else if (Sym == symConst)
      ParseSection(ParseConstDecl, identCount);
    else
      ParseProcedureDecl(identCount);
  }
  return identCount;
}

// Factor = Identifier | Integer | "(" Expression ")"
void ParseFactor(std::int32_t identCount) {
  switch (Sym) {
    case symIdent: {
      const std::int32_t i = Lookup(identCount);
      if (i == 0) ReportUnknownIdent(identCount);
      if (IdentList[i].Kind == Declaration::Procedure) ReportFault(ErrVarOrConstExpected, {}, Id);
      GetSymbol();
      break;
    }
    case symNumber:
      GetSymbol();
      break;
    case symLParen:
      GetSymbol();
      ParseExpression(identCount);
      Take(symRParen);
      break;
    default:
      ReportExpectedHere({symIdent, symNumber, symLParen});
  }
}

// Term = Factor { ( "*" | "/" ) Factor }
void ParseTerm(std::int32_t identCount) {
  ParseFactor(identCount);
  while (IsMultiplicative(Sym)) {
    GetSymbol();
    ParseFactor(identCount);
  }
}

// Expression = [ "+" | "-" ] Term { ( "+" | "-" ) Term }
void ParseExpression(std::int32_t identCount) {
  const NestingGuard guard;
  if (IsAdditive(Sym)) GetSymbol();
  ParseTerm(identCount);
  while (IsAdditive(Sym)) {
    GetSymbol();
    ParseTerm(identCount);
  }
}

// Condition = Expression ( "=" | "<" | ">" | ">=" | "<=" | "#" ) Expression
void ParseCondition(std::int32_t identCount) {
  ParseExpression(identCount);
  if (!IsRelation(Sym))
    ReportExpectedHere({symEql, symLss, symGtr, symGeq, symLeq, symNeq});
  GetSymbol();
  ParseExpression(identCount);
}

// Statement whose first token is a name: a call of a procedure, or an
// assignment to a variable; the name's kind decides which.
void ParseNamedStatement(std::int32_t identCount) {
  const std::int32_t i = Lookup(identCount);
  if (i == 0) ReportUnknownIdent(identCount);
  switch (IdentList[i].Kind) {
    case Declaration::Procedure:
      GetSymbol();
      break;
    case Declaration::Var:
      GetSymbol();
      Take(symBecomes);
      ParseExpression(identCount);
      break;
    case Declaration::Const:
      ReportFault(ErrNoConstAllowed, {}, Id);
    case Declaration::Module:  // the table holds no module
      break;
  }
}

// Condition "THEN" StatementSequence "END", after IF or ELSEIF.
void ParseBranch(std::int32_t identCount) {
  GetSymbol();
  ParseCondition(identCount);
  Take(symThen);
  ParseStatementSequence(identCount);
  Take(symEnd);
}

// Statement = [ Identifier | Identifier ":=" Expression
//             | "BEGIN" StatementSequence "END"
//             | "IF" Condition "THEN" StatementSequence "END"
//               { "ELSEIF" Condition "THEN" StatementSequence "END" }
//               [ "ELSE" StatementSequence "END" ]
//             | "WHILE" Condition "DO" StatementSequence "END"
//             | "WRITE" Expression ]
void ParseStatement(std::int32_t identCount) {
  const NestingGuard guard;
  switch (Sym) {
    case symIdent:
      ParseNamedStatement(identCount);
      break;
    case symBegin:
      GetSymbol();
      ParseStatementSequence(identCount);
      Take(symEnd);
      break;
    case symIf:
      ParseBranch(identCount);
      while (Sym == symElseIf) ParseBranch(identCount);
      if (Sym == symElse) {
        GetSymbol();
        ParseStatementSequence(identCount);
        Take(symEnd);
      }
      break;
    case symWhile:
      GetSymbol();
      ParseCondition(identCount);
      Take(symDo);
      ParseStatementSequence(identCount);
      Take(symEnd);
      break;
    case symWrite:
      GetSymbol();
      ParseExpression(identCount);
      break;
    default:
      break;  // the empty statement
  }
}

// StatementSequence = Statement { ";" Statement }
void ParseStatementSequence(std::int32_t identCount) {
  ParseStatement(identCount);
  while (Sym == symSemicolon) {
    GetSymbol();
    ParseStatement(identCount);
  }
}

}  // namespace

void InitParser(std::int32_t maxNesting, NameIndex* names, FaultFacts* fault) {
  Nesting = 0;
  MaxNesting = maxNesting;
  Names = names;
  Fault = fault;
  DeclarationOfEntry.clear();
  OpenProcedure = -1;
}

void FinishNames() {
  if (!Names) return;
  // A check that ended early leaves its open procedures and the module
  // reaching as far as it got.
  for (Declaration& d : Names->declarations)
    if (d.extent && d.extent->end == d.extent->start) d.extent->end = TokenSpan().end;
  Names = nullptr;
}

// Module = "MODULE" Identifier ";" Declarations
//          "BEGIN" StatementSequence "END" Identifier ";"
void ParseModule() {
  const Span keyword = HereIfRecording();
  Take(symModule);
  Expect(symIdent);
  const std::string name(Id);
  if (Names) {
    RecordDeclaration(Declaration::Module, TokenSpan(), -1);
    Names->declarations[0].extent = Span{keyword.start, keyword.start};
  }
  GetSymbol();
  Take(symSemicolon);
  const std::int32_t identCount = ParseDeclarations(0);
  Take(symBegin);
  ParseStatementSequence(identCount);
  Take(symEnd);
  Expect(symIdent);
  if (Names) Names->uses.push_back({TokenSpan(), Id == name ? 0 : -1});
  if (Id != name) Warn(WarnModuleEnd);
  GetSymbol();
  if (Names) CloseExtent(0);
  Take(symSemicolon);  // scans the one token after the module
  if (Sym != symNone) Warn(WarnCodeAfterEnd);
}
