#include "grammar.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "failure.h"
#include "fault.h"
#include "ident_table.h"
#include "scanner.h"

// Every Parse function is entered with the first token of its construct
// current and returns with the first token after it current. Every lookup
// uses the visible count of the innermost statement sequence; every
// declaration raises the count of the declaration part being parsed.
// Diagnostics end the check where they are found (ReportError and its
// kin never return), unless the check goes on after errors (see "Going on
// after an error" below); warnings are recorded and the parse goes on.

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

// Where the fault's record may start to read the text again (see
// FaultFacts::Restart): the last keyword that opened a construct, unit's
// BEGIN or statement noted before the fault, with the constructs open
// there. The parser keeps the constructs open as their keywords opened
// them; the record's table (kSteps, fault.cpp) does the same with each
// keyword it reads, and tests/unit/hint_text_test.cpp reads every fault of
// a set of programs both ways. A construct that ends only lowers
// ConstructsOpen and its entry stays, and every keyword that opens one
// notes a restart first, so between the last restart and the fault the
// constructs only close: the entries that restart names are still there
// at the fault. What THEN, DO and BEGIN turned need not be noted: a
// construct with a statement inside it is in its body (InBody, from the
// record's table); only a PROCEDURE, or a unit's BEGIN, stands in a
// heading.
//
// Kept only while a fault may be recorded (Recording); a check without
// hints pays a test at each keyword, and a count at each statement. Before
// changing this, run `parser_bench --only per-check` (its clean rows, with
// hints) and callgrind on a large clean file, with and without
// --format=gnu.
std::vector<FaultFacts::Restart::Open> Constructs;
std::size_t ConstructsOpen = 0;

// What starts at the restart.
enum class RestartKind : std::uint8_t {
  None,    // no restart yet
  Start,   // a statement, or a keyword that opens a construct at a statement's start
  Unit,    // MODULE or PROCEDURE, which open a unit among declarations
  Turn,    // a unit's BEGIN, which turns its heading into its body
  Branch,  // ELSEIF or ELSE, which open a branch of an IF
};
RestartKind Restarted = RestartKind::None;
std::uint64_t RestartAt = 0;
std::size_t RestartOpen = 0;  // the constructs open at it

// Whether a fault may still be recorded: hints are asked for, and the
// parser has reported no error yet (FaultIsFirst asks the scanner's too).
bool Recording = false;

void NoteRestart(RestartKind kind) {
  Restarted = kind;
  RestartAt = TokenStart();
  RestartOpen = ConstructsOpen;
}

// The kinds of token that start a statement that is not the empty one.
constexpr std::uint64_t kStatementStarts = (std::uint64_t{1} << symIdent) | (std::uint64_t{1} << symBegin) |
                                           (std::uint64_t{1} << symIf) | (std::uint64_t{1} << symWhile) |
                                           (std::uint64_t{1} << symWrite);
static_assert(symNone < 64, "a kind is a bit of a word");

// A statement is a restart now and then, not each one: the restarts at
// keywords keep the record right, and one every few hundred statements
// keeps the reading from the last short (a few KB) at next to no cost: one
// in sixteen cost a clean check with hints about 1% more in a long body.
// The count is all a statement pays: while no fault may be recorded it
// starts too high to run out.
constexpr std::uint64_t kStatementsBetweenRestarts = 256;
constexpr std::uint64_t kNeverRestart = ~std::uint64_t{0};
std::uint64_t StatementsToRestart = kNeverRestart;

[[gnu::noinline]] void RestartAtStatement() {
  // Not an empty statement, whose first token is the next one's or the END:
  // then the next statement is tried.
  if (!((kStatementStarts >> Sym) & 1)) {
    StatementsToRestart = 1;
    return;
  }
  NoteRestart(RestartKind::Start);
  StatementsToRestart = kStatementsBetweenRestarts;
}

// At the first token of a statement.
inline void NoteStatement() {
  if (--StatementsToRestart == 0) [[unlikely]]
    RestartAtStatement();
}

// Makes room for one more construct, as nesting goes deeper than before.
[[gnu::cold, gnu::noinline]] void GrowConstructs() { Constructs.resize(Constructs.size() * 2 + 16); }

// A construct of kind `kind` opens at the current token, in the statement
// that starts at `statement`.
inline void Open(FaultFacts::Construct kind, RestartKind restart, std::uint64_t statement) {
  NoteRestart(restart);
  if (ConstructsOpen == Constructs.size()) [[unlikely]]
    GrowConstructs();
  Constructs[ConstructsOpen++] = {kind, RestartAt, statement};
}

// At IF, WHILE or a block's BEGIN, which open a construct of kind `kind`.
inline void NoteOpen(FaultFacts::Construct kind) {
  if (Recording) [[unlikely]]
    Open(kind, RestartKind::Start, TokenStart());
}

// At MODULE or PROCEDURE.
void NoteUnit(FaultFacts::Construct kind) {
  if (Recording) Open(kind, RestartKind::Unit, TokenStart());
}

// At ELSEIF or ELSE, which open a branch of kind `kind` in the IF
// statement that starts at `ifStart`.
inline void NoteBranch(FaultFacts::Construct kind, std::uint64_t ifStart) {
  if (Recording) [[unlikely]]
    Open(kind, RestartKind::Branch, ifStart);
}

// At a unit's BEGIN: a restart, for a unit's declarations may be long.
void NoteBody() {
  if (Recording) NoteRestart(RestartKind::Turn);
}

// At an END that closes the innermost construct.
inline void NoteEnd() {
  if (Recording) [[unlikely]]
    --ConstructsOpen;
}

// Whether the error found now is the one whose facts are recorded: the
// first error, the one that hints are made for. An unexpected character
// that the scanner reported before it, in a check that goes on, is first.
bool FaultIsFirst() { return Recording && NoErrorYet(); }

// Notes the token at fault, when the check records the fault. Returns
// whether it did.
bool NoteFault() {
  const bool first = FaultIsFirst();
  Recording = false;
  StatementsToRestart = kNeverRestart;
  if (!first) return false;
  Fault->recorded = true;
  Fault->found = Sym;
  if (Sym == symIdent) Fault->name = Id;
  if (Restarted != RestartKind::None) {
    using K = RestartKind;
    auto& r = Fault->restart.emplace();
    r.at = RestartAt;
    r.open.assign(Constructs.begin(), Constructs.begin() + static_cast<std::ptrdiff_t>(RestartOpen));
    // Each construct is in its body, unless what it holds next (the next
    // one's keyword; for the innermost, the restart's) stands in a heading.
    for (std::size_t i = 0; i < r.open.size(); ++i) {
      const bool inHeading = i + 1 < r.open.size() ? r.open[i + 1].kind == FaultFacts::Construct::ProcedureHead
                                                   : Restarted == K::Unit || Restarted == K::Turn;
      if (!inHeading) r.open[i].kind = InBody(r.open[i].kind);
    }
    // The branch the restart's keyword opened holds its IF's start (it is
    // there still: any later one would be a later restart).
    if (Restarted == K::Branch) r.inStatement = Constructs[RestartOpen].statement;
    r.startsStatement = Restarted != K::Branch;
  }
  return true;
}

// Reports an error in the use of a name at the current token, as
// ReportNameError does, after noting the fault.
[[gnu::cold, gnu::noinline]] void ReportNameFault(
    const TMessage& m, std::initializer_list<std::string_view> args = {},
    std::string_view name = {}) {
  NoteFault();
  ReportNameError(m, args, name);
}

// Reports "expected ..., found" the current token, after noting the kinds
// that could have stood there.
[[noreturn, gnu::cold, gnu::noinline]] void ReportExpectedHere(
    std::initializer_list<TSymbol> expected) {
  if (NoteFault()) Fault->expected.assign(expected);
  ReportExpected(expected, Sym);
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

// ---- Going on after an error -----------------------------------------------
//
// When a check asks for all errors, an error throws Resync instead of ending
// the check, and the rules that can resume catch it: a statement sequence, a
// declaration section, a procedure's heading and body, and the module's
// heading. Each skips to a token that can restart a construct and goes on
// from there; a missing BEGIN is taken as there, unless the word in its place
// stands for a declaration's keyword (then the declarations go on) or for
// BEGIN itself; a stray END whose closing name is missing lets the body go
// on, and so does a declaration in a body, skipped. Errors in the use of a name
// throw nothing: the parse goes on where it is. A check that ends at its
// first error never throws Resync, and the handlers cost it nothing (the
// benchmark's console figures show it: bench/parser_bench).

// Names that count as declared for the rest of the check: those of the
// declarations that recovery skipped, and unknown names once reported, so
// that one fault is not reported again at every use. The set is global, not
// scoped: a skipped declaration may have opened a scope that recovery never
// saw, so where a name's scope cannot be known, silence is preferred to a
// guess (a later fault in the use of such a name goes unreported).
std::set<std::string, std::less<>> Assumed;

// Whether an error has left a procedure: its body may then be taken for the
// module's, and the warnings on the module's end would follow from that.
bool LeftProcedure = false;

// The name that closes the innermost procedure being parsed (its index in
// the table), or 0 in the module's own part, which ModuleName closes.
std::int32_t Closing = 0;
std::string ModuleName;

// Thrown when an END taken by a statement was the one of the procedure or
// module around it: its closing name is the current token.
struct ClosedEarly {};

bool OpensConstruct(TSymbol s) { return s == symBegin || s == symIf || s == symWhile; }

// The name that closes the innermost body: a procedure's, the module's, or
// none for a procedure whose heading lacks its name.
std::string_view ClosingName() {
  if (Closing > 0) return IdentList[Closing].Name;
  return Closing == 0 ? std::string_view(ModuleName) : std::string_view();
}

// The tokens a declaration is made of, a procedure's heading with its
// parameters included: names skipped among them count as declared, names
// skipped among other tokens were uses in statements.
bool InDeclaration(TSymbol s) {
  return s == symIdent || s == symComma || s == symEql || s == symNumber || s == symLParen ||
         s == symRParen;
}

// Where a skip stops, outside the constructs it passes over.
bool Restarts(TSymbol s, bool declaring) {
  return s == symSemicolon || s == symEnd || s == symElse || s == symElseIf ||
         (declaring && s == symBegin);
}

// The next token of a skip. An unexpected character there is reported, or
// held back, as any is, and the skip goes on past it rather than leaving
// the handler that called the skip.
void SkipSymbol() {
  try {
    GetSymbol();
  } catch (const Resync&) {
  }
}

// Skips tokens up to one that can restart a construct: PROCEDURE, VAR or
// CONST anywhere; ";", END, ELSE or ELSEIF outside the constructs skipped;
// in declarations also BEGIN. `open` is the first token of the statement
// that failed: a BEGIN, IF or WHILE there is a construct still open. Each
// construct the skip meets is passed over whole, with its ";", END and
// branches, and a THEN or DO met outside any tells of an IF or WHILE whose
// head failed. In declarations the names skipped count as declared, unless
// a token that no declaration has shows that they stood in statements. At
// the end of the source the check ends.
[[gnu::cold, gnu::noinline]] void SkipToRestart(TSymbol open, bool declaring) {
  std::vector<TSymbol> opened;
  std::vector<std::string> names;  // skipped in declarations, until a statement shows
  bool statement = false;
  if (OpensConstruct(open)) opened.push_back(open);
  TSymbol closed = symNone;  // the construct that the last token closed
  for (;; SkipSymbol()) {
    const TSymbol was = closed;
    closed = symNone;
    if (Sym == symNone) throw RunEnded{};
    if (IsDeclaration(Sym)) break;
    if ((Sym == symElse || Sym == symElseIf) && was == symIf) {
      opened.push_back(symIf);  // the skipped IF goes on with a branch
    } else if (opened.empty() && Restarts(Sym, declaring)) {
      break;
    } else if (Sym == symEnd) {
      closed = opened.back();
      opened.pop_back();
    } else if (OpensConstruct(Sym)) {
      opened.push_back(Sym);
    } else if (opened.empty() && (Sym == symThen || Sym == symDo)) {
      opened.push_back(Sym == symThen ? symIf : symWhile);
    } else if (Sym == symIdent && declaring) {
      names.emplace_back(Id);
    }
    statement = statement || !InDeclaration(Sym);
  }
  if (!statement)
    for (std::string& name : names) Assumed.insert(std::move(name));
  Resynchronised();
}

// Takes the ";" that ends a heading. After an error in the heading, its rest
// is skipped as declarations are, and the parse goes on after it.
void TakeHeadingEnd() {
  try {
    Take(symSemicolon);
  } catch (const Resync&) {
    SkipToRestart(symNone, true);
    if (Sym == symSemicolon) GetSymbol();
  }
}

// The number of single-byte edits that turn `a` into `b`.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The keyword that a word where the declarations end stands for: BEGIN or a
// declaration's, the one within two edits of it and nearer than the others;
// symNone when there is none such.
[[gnu::cold]] TSymbol StandsFor(std::string_view word) {
  constexpr TSymbol kWords[] = {symBegin, symVar, symConst, symProcedure};
  TSymbol best = symNone;
  std::size_t nearest = 3;
  for (const TSymbol s : kWords) {
    const std::size_t d = EditDistance(word, Spelling(s));
    if (d < nearest) {
      best = s;
      nearest = d;
    } else if (d == nearest) {
      best = symNone;  // as near to two: neither is sure
    }
  }
  return best;
}

std::int32_t ParseDeclarations(std::int32_t identCount);
void ParseProcedureDecl(std::int32_t& identCount, bool atName);

// A VAR or CONST declaration whose keyword is misspelt, skipped up to its
// ";": its names count as declared. Returns false, its names not counted,
// where a token that no declaration has shows statements instead.
[[gnu::cold]] bool SkipMisspeltDeclaration() {
  std::vector<std::string> names;
  for (GetSymbol(); Sym != symSemicolon; GetSymbol()) {
    if (!InDeclaration(Sym)) return false;
    if (Sym == symIdent) names.emplace_back(Id);
  }
  for (std::string& name : names) Assumed.insert(std::move(name));
  GetSymbol();
  return true;
}

// Where BEGIN is missing after declarations: a word standing for a
// declaration's keyword goes on as that declaration, and declarations go on,
// so that the BEGIN that follows them is taken as theirs; a word standing
// for BEGIN is taken for it. Anything else is taken as the first of the
// statements, BEGIN as there.
[[gnu::cold, gnu::noinline]] void RecoverMissingBegin(std::int32_t& identCount) {
  for (;;) {
    if (IsDeclaration(Sym)) {
      identCount = ParseDeclarations(identCount);
      continue;
    }
    const TSymbol word = Sym == symIdent ? StandsFor(Id) : symNone;
    if (Sym == symBegin || word == symBegin) {
      GetSymbol();
      break;
    }
    if (word == symProcedure) {
      ParseProcedureDecl(identCount, false);
    } else if (word == symNone || !SkipMisspeltDeclaration()) {
      break;
    }
  }
  Resynchronised();
}

// Takes BEGIN after the declarations that leave `identCount` visible. A
// check that goes on after errors mends a missing one as RecoverMissingBegin
// says.
void TakeBegin(std::int32_t& identCount) {
  if (Sym == symBegin) NoteBody();
  try {
    Take(symBegin);
  } catch (const Resync&) {
    RecoverMissingBegin(identCount);
  }
}

// Reports "Unknown Identifier" for the current name, after noting the names
// that were visible there. A check that goes on reports a name once and then
// takes it as fitting wherever it stands (its callers see index 0).
[[gnu::cold, gnu::noinline]] void ReportUnknownIdent(std::int32_t identCount) {
  if (Assumed.contains(Id)) return;
  if (FaultIsFirst())
    for (std::int32_t i = 1; i <= identCount; ++i)
      Fault->visibleNames.push_back({IdentList[i].Name, IdentList[i].Kind});
  ReportNameFault(ErrUnknownIdent, {}, Id);
  Assumed.emplace(Id);
}

void ParseStatementSequence(std::int32_t identCount);
void TakeEnd(std::int32_t identCount);
bool ParseBodyStatements(std::int32_t identCount);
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
  const TName name = ScannedName;
  GetSymbol();
  try {
    Take(symEql);
    Expect(symNumber);
  } catch (const Resync&) {
    // The constant is skipped, not forgotten. Its text is still the
    // scanner's: its two buffers take turns, and one token at most follows.
    Assumed.emplace(name.text);
    throw;
  }
  Declare(Declaration::Const, identCount, at);  // the scanner still holds the constant's name
  GetSymbol();
}

// After an error that leaves a procedure, the declarations around it go on
// at the next ";" or declaration.
void ResumeDeclarations() {
  LeftProcedure = true;
  SkipToRestart(symNone, true);
  if (Sym == symSemicolon) GetSymbol();
}

// "PROCEDURE" Identifier ";", the procedure's heading: declares its name and
// returns its index in the table, where the name stays until the procedure's
// end (its own declarations go above it). After an error: -1 when only the
// name is missing (the procedure goes on nameless), 0 when recovery has left
// the procedure. The first token is PROCEDURE or, in recovery, a word that
// stands for it; with `atName` it was taken already and the name is current.
std::int32_t ParseProcedureHeading(std::int32_t& identCount, bool atName) {
  const Span keyword = HereIfRecording();
  if (!atName) {
    NoteUnit(FaultFacts::Construct::ProcedureHead);
    GetSymbol();
  }
  try {
    Expect(symIdent);
  } catch (const Resync&) {
    if (Sym == symSemicolon) {
      GetSymbol();
      return -1;
    }
    ResumeDeclarations();
    return 0;
  }
  Declare(Declaration::Procedure, identCount, HereIfRecording());
  const std::int32_t self = identCount;
  if (Names) {
    OpenProcedure = DeclarationOfEntry[self];
    Names->declarations[OpenProcedure].extent = Span{keyword.start, keyword.start};
  }
  GetSymbol();
  TakeHeadingEnd();
  return self;
}

// While a procedure's statements are parsed: the name that closes them, and
// the procedure open for the names recorded. Both are given back however the
// procedure ends; one that recovery leaves reaches as far as it got.
// A nameless procedure is not among the names recorded.
struct OpenBody {
  std::int32_t enclosing;
  bool recorded;
  explicit OpenBody(std::int32_t self) : enclosing(Closing), recorded(self > 0) { Closing = self; }
  ~OpenBody() {
    Closing = enclosing;
    if (!Names || !recorded) return;
    Span& extent = *Names->declarations[OpenProcedure].extent;
    if (extent.end == extent.start) extent.end = TokenSpan().end;
    OpenProcedure = Names->declarations[OpenProcedure].parent;
  }
  OpenBody(const OpenBody&) = delete;
  OpenBody& operator=(const OpenBody&) = delete;
};

// "BEGIN" StatementSequence "END" Identifier ";", the rest of the procedure
// at table index `self` (-1: a nameless one, whose closing name is taken as
// it is), whose declarations leave `innerCount` visible.
// After an error here recovery leaves the procedure, and its scope ends.
void ParseProcedureBody(std::int32_t self, std::int32_t& innerCount) {
  const OpenBody open(self);
  try {
    TakeBegin(innerCount);
    if (!ParseBodyStatements(innerCount)) return;
    Expect(symIdent);
    const std::string_view name = self > 0 ? std::string_view(IdentList[self].Name) : Id;
    // Only the procedure's own name is a use of it; another is none.
    if (Names) RecordUse(self > 0 && Id == name ? self : 0);
    if (Id != name) ReportNameFault(ErrProcedureEnd, {name, Id});
    GetSymbol();
    if (Names && self > 0) CloseExtent(OpenProcedure);
    Take(symSemicolon);
  } catch (const Resync&) {
    ResumeDeclarations();
  }
}

// ProcedureDecl = "PROCEDURE" Identifier ";" Declarations
//                 "BEGIN" StatementSequence "END" Identifier ";"
// Its parts are functions of their own, so that the frame through which
// nested procedures recurse stays small: before changing this, run
// tests/unit/nesting_test.cpp in the AddressSanitizer build, whose nesting
// limit leaves little room.
void ParseProcedureDecl(std::int32_t& identCount, bool atName) {
  const NestingGuard guard;
  const std::int32_t self = ParseProcedureHeading(identCount, atName);
  if (self == 0) return;
  std::int32_t innerCount = ParseDeclarations(identCount);
  ParseProcedureBody(self, innerCount);
}

// A VAR or CONST section: its keyword, then declarations, each closed by
// ";", for as long as a name follows.
// After an error the section goes on at its next ";".
// A declaration of one name that fails at the next name, where the first
// stands for PROCEDURE, is a procedure's heading: it goes on as one.
void ParseSection(void (*parseDecl)(std::int32_t&), std::int32_t& identCount) {
  GetSymbol();
  do {
    const TName first = ScannedName;  // the scanner's two buffers keep it one token on
    const std::uint32_t start = TokenCount;
    try {
      parseDecl(identCount);
      Take(symSemicolon);
    } catch (const Resync&) {
      if (Sym == symIdent && TokenCount == start + 1 &&
          StandsFor(first.text) == symProcedure) {
        ParseProcedureDecl(identCount, true);
        return;
      }
      SkipToRestart(symNone, true);
      if (Sym != symSemicolon) return;
      GetSymbol();
    }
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
      ParseProcedureDecl(identCount, false);
  }
  return identCount;
}

// Factor = Identifier | Integer | "(" Expression ")"
void ParseFactor(std::int32_t identCount) {
  switch (Sym) {
    case symIdent: {
      const std::int32_t i = Lookup(identCount);
      if (i == 0) ReportUnknownIdent(identCount);
      if (i != 0 && IdentList[i].Kind == Declaration::Procedure)
        ReportNameFault(ErrVarOrConstExpected, {}, Id);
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
  if (i == 0) {
    // Reached only in a check that goes on after errors: the unknown name
    // is taken as a call, or as an assignment where ":=" follows.
    ReportUnknownIdent(identCount);
    GetSymbol();
    if (Sym == symBecomes) {
      GetSymbol();
      ParseExpression(identCount);
    }
    return;
  }
  switch (IdentList[i].Kind) {
    case Declaration::Procedure:
      GetSymbol();
      break;
    case Declaration::Const:
      ReportNameFault(ErrNoConstAllowed, {}, Id);
      [[fallthrough]];  // a check that goes on takes it as an assignment
    case Declaration::Var:
      GetSymbol();
      Take(symBecomes);
      ParseExpression(identCount);
      break;
    case Declaration::Module:  // the table holds no module
      break;
  }
}

// The END that closes a statement sequence. A sequence stops at ELSE or
// ELSEIF only after it has reported the END it lacks; where no branch can
// follow, the stray token is dropped and the sequence goes on after it.
void TakeEnd(std::int32_t identCount) {
  while (Sym == symElse || Sym == symElseIf) {
    GetSymbol();
    Resynchronised();
    ParseStatementSequence(identCount);
  }
  if (Sym == symEnd) NoteEnd();
  Take(symEnd);
}

// Condition "THEN" StatementSequence "END", after IF or ELSEIF.
// A sequence stops at ELSE or ELSEIF only after it has reported the END it
// lacks: the IF goes on with that branch.
void ParseBranch(std::int32_t identCount) {
  GetSymbol();
  ParseCondition(identCount);
  Take(symThen);
  ParseStatementSequence(identCount);
  if (Sym != symElse && Sym != symElseIf) {
    if (Sym == symEnd) NoteEnd();
    Take(symEnd);
  }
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
      NoteOpen(FaultFacts::Construct::Block);
      GetSymbol();
      ParseStatementSequence(identCount);
      TakeEnd(identCount);
      break;
    case symIf: {
      const std::uint64_t start = TokenStart();  // for the record of its branches
      NoteOpen(FaultFacts::Construct::IfCondition);
      for (;;) {
        ParseBranch(identCount);
        if (Sym != symElseIf) break;
        NoteBranch(FaultFacts::Construct::IfCondition, start);
      }
      if (Sym == symElse) {
        NoteBranch(FaultFacts::Construct::ElseBranch, start);
        GetSymbol();
        ParseStatementSequence(identCount);
        TakeEnd(identCount);
      }
      break;
    }
    case symWhile:
      NoteOpen(FaultFacts::Construct::WhileCondition);
      GetSymbol();
      ParseCondition(identCount);
      Take(symDo);
      ParseStatementSequence(identCount);
      TakeEnd(identCount);
      break;
    case symWrite:
      GetSymbol();
      ParseExpression(identCount);
      break;
    default:
      break;  // the empty statement
  }
}

// A token after a statement that neither goes on with its sequence nor
// closes it, reported as the END that every sequence ends with. Returns
// whether the sequence goes on: when recovery finds its next ";". Where the
// statement (begun by `first`) ended with an END and the token is the name
// that closes the procedure or module around it, that END was theirs: an END
// inside is missing.
[[gnu::cold, gnu::noinline]] bool GoesOnAfterStray(TSymbol first) {
  try {
    ReportExpectedHere({symEnd});
  } catch (const Resync&) {
    if (OpensConstruct(first) && Sym == symIdent && !ClosingName().empty() &&
        Id == ClosingName())
      throw ClosedEarly{};
    // A VAR or CONST among the statements is skipped as a declaration, its
    // names declared; the statements go on after it. (A PROCEDURE there
    // tells of a body whose END is missing: the body's handler resumes.)
    const bool declaring = Sym == symVar || Sym == symConst;
    if (declaring) SkipSymbol();
    SkipToRestart(symNone, declaring);
    if (Sym == symSemicolon) SureRestart();
  }
  return Sym == symSemicolon;
}

// StatementSequence = Statement { ";" Statement }
// After an error in a statement the sequence goes on at its next ";".
void ParseStatementSequence(std::int32_t identCount) {
  for (;;) {
    const TSymbol first = Sym;
    NoteStatement();
    try {
      ParseStatement(identCount);
    } catch (const Resync&) {
      SkipToRestart(first, false);
      if (Sym == symSemicolon) SureRestart();
    }
    if (Sym != symSemicolon && (Sym == symEnd || !GoesOnAfterStray(first))) return;
    GetSymbol();
  }
}

// StatementSequence "END" of a body, up to its closing name, which is then
// current. A check that goes on takes an END followed by ";" where its name
// belongs as a stray one, reported, when statements follow: the body goes on
// after it. Returns false where declarations, BEGIN or the source's end
// follow instead: that END was the body's, its name missing, and the body is
// over with its ";".
bool ParseBodyStatements(std::int32_t identCount) {
  for (;;) {
    try {
      ParseStatementSequence(identCount);
      TakeEnd(identCount);
    } catch (const ClosedEarly&) {
      return true;
    }
    if (Sym != symSemicolon || !GoesOnAfterErrors()) return true;
    try {
      ReportExpectedHere({symIdent});
    } catch (const Resync&) {
    }
    GetSymbol();
    if (Sym == symBegin || Sym == symNone || IsDeclaration(Sym)) {
      LeftProcedure = true;  // what follows may be taken for the module's
      return false;
    }
    SureRestart();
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
  Assumed.clear();
  LeftProcedure = false;
  Closing = 0;
  ModuleName.clear();
  ConstructsOpen = 0;
  Restarted = RestartKind::None;
  Recording = fault != nullptr;
  StatementsToRestart = Recording ? 1 : kNeverRestart;
}

void FinishNames() {
  if (!Names) return;
  // A check that ended early leaves its open procedures and the module
  // reaching as far as it got.
  const auto reach = [](std::optional<Span>& span) {
    if (span && span->end == span->start) span->end = TokenSpan().end;
  };
  for (Declaration& d : Names->declarations) reach(d.extent);
  reach(Names->moduleBody);
  Names = nullptr;
}

// Module = "MODULE" Identifier ";" Declarations
//          "BEGIN" StatementSequence "END" Identifier ";"
// After an error in the heading the module goes on nameless: it is not
// among the names recorded, and its closing name is compared with nothing.
void ParseModule() {
  const Span keyword = HereIfRecording();
  if (Sym == symModule) NoteUnit(FaultFacts::Construct::ModuleHead);
  try {
    Take(symModule);
    Expect(symIdent);
    ModuleName = Id;
    if (Names) {
      RecordDeclaration(Declaration::Module, TokenSpan(), -1);
      Names->declarations[0].extent = Span{keyword.start, keyword.start};
    }
    GetSymbol();
  } catch (const Resync&) {
    Resynchronised();
  }
  TakeHeadingEnd();
  std::int32_t identCount = ParseDeclarations(0);
  if (Names && Sym == symBegin) Names->moduleBody = Span{TokenSpan().start, TokenSpan().start};
  TakeBegin(identCount);
  if (!ParseBodyStatements(identCount)) return;
  Expect(symIdent);
  const bool named = !ModuleName.empty();
  if (Names) {
    Names->uses.push_back({TokenSpan(), named && Id == ModuleName ? 0 : -1});
    if (Names->moduleBody) Names->moduleBody->end = TokenSpan().end;
  }
  // After an error has left a procedure, the END here may be that
  // procedure's, and what follows the module's: the warnings would be
  // recovery's own.
  if (named && Id != ModuleName && !LeftProcedure) Warn(WarnModuleEnd);
  GetSymbol();
  if (Names && named) CloseExtent(0);
  Take(symSemicolon);  // scans the one token after the module
  if (Sym != symNone && !LeftProcedure) Warn(WarnCodeAfterEnd);
}
