#include "parser.h"

#include <string>

#include "diagnostics.h"
#include "ident_table.h"
#include "platform.h"
#include "scanner.h"

// Every Parse function is entered with the first token of its construct
// current and returns with the first token after it current. Every lookup
// uses the visible count of the innermost statement sequence; every
// declaration raises the count of the declaration part being parsed.

namespace {

constexpr std::string_view WarnModuleEnd = "Warning: Module ID <> End ID";
constexpr std::string_view WarnCodeAfterEnd = "Code after Module END is ignored!";

std::int32_t Nesting = 0;
std::int32_t MaxNesting = kMaxNesting;

// Guards each rule through which the parser recurses, so that a source
// nested deeper than MaxNesting ends with a stack-overflow failure long
// before the stack itself runs out.
struct NestingGuard {
  NestingGuard() {
    if (++Nesting > MaxNesting)
      RaiseFailure(FailureKind::StackOverflow, "Stack-Überlauf");
  }
  ~NestingGuard() { --Nesting; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
};

// The current token must be of kind `s`; does not advance.
void Expect(TSymbol s) {
  if (Sym != s) ReportExpected({s}, Sym);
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
  AddIdent(ikVar, identCount);
  GetSymbol();
  while (Sym == symComma) {
    GetSymbol();
    Expect(symIdent);
    AddIdent(ikVar, identCount);
    GetSymbol();
  }
}

// ConstDecl = Identifier "=" Integer
void ParseConstDecl(std::int32_t& identCount) {
  Expect(symIdent);
  GetSymbol();
  Take(symEql);
  Expect(symNumber);
  AddIdent(ikConst, identCount);  // Id still holds the constant's name
  GetSymbol();
}

// ProcedureDecl = "PROCEDURE" Identifier ";" Declarations
//                 "BEGIN" StatementSequence "END" Identifier ";"
void ParseProcedureDecl(std::int32_t& identCount) {
  const NestingGuard guard;
  Take(symProcedure);
  Expect(symIdent);
  AddIdent(ikProcedure, identCount);
  // The opening name stays in the table at this index until the procedure's
  // end: its own declarations go above it.
  const std::int32_t self = identCount;
  GetSymbol();
  Take(symSemicolon);
  const std::int32_t innerCount = ParseDeclarations(identCount);
  Take(symBegin);
  ParseStatementSequence(innerCount);
  Take(symEnd);
  Expect(symIdent);
  const std::string_view name = IdentList[self].Name;
  if (Id != name) ReportError(Format(ErrProcedureEnd, {name, Id}));
  GetSymbol();
  Take(symSemicolon);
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
      const std::int32_t i = FindIdent(Id, identCount);
      if (i == 0) ReportError(ErrUnknownIdent);
      if (IdentList[i].Kind == ikProcedure) ReportError(ErrVarOrConstExpected);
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
      ReportExpected({symIdent, symNumber, symLParen}, Sym);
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
    ReportExpected({symEql, symLss, symGtr, symGeq, symLeq, symNeq}, Sym);
  GetSymbol();
  ParseExpression(identCount);
}

// Statement whose first token is a name: a call of a procedure, or an
// assignment to a variable; the name's kind decides which.
void ParseNamedStatement(std::int32_t identCount) {
  const std::int32_t i = FindIdent(Id, identCount);
  if (i == 0) ReportError(ErrUnknownIdent);
  switch (IdentList[i].Kind) {
    case ikProcedure:
      GetSymbol();
      break;
    case ikVar:
      GetSymbol();
      Take(symBecomes);
      ParseExpression(identCount);
      break;
    case ikConst:
      ReportError(ErrNoConstAllowed);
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

void InitParser(std::int32_t maxNesting) {
  Nesting = 0;
  MaxNesting = maxNesting;
}

// Module = "MODULE" Identifier ";" Declarations
//          "BEGIN" StatementSequence "END" Identifier ";"
void ParseModule() {
  Take(symModule);
  Expect(symIdent);
  const std::string name(Id);
  GetSymbol();
  Take(symSemicolon);
  const std::int32_t identCount = ParseDeclarations(0);
  Take(symBegin);
  ParseStatementSequence(identCount);
  Take(symEnd);
  Expect(symIdent);
  if (Id != name) WriteDiagnosticLine(WarnModuleEnd);
  GetSymbol();
  Take(symSemicolon);  // scans the one token after the module
  if (Sym != symNone) WriteDiagnosticLine(WarnCodeAfterEnd);
}
