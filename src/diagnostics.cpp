#include "diagnostics.h"

std::int32_t LineNr = 0;
std::uint32_t TokenCount = 0;

namespace {
CheckResult* Result = nullptr;
PlaceOfToken Place = nullptr;

// ---- Going on after errors ---------------------------------------------------
//
// One fault often draws more errors before the parser is back in step: the
// tokens it skips, or the first few it takes after it resumes, were meant for
// a construct it has left. So after an error the next finding is held back
// until at least kQuietTokens tokens have been taken since the error or the
// resumption, whichever came last. Three, because the cascades of the
// recovery's usual cases (a missing ";" or END, a misspelt keyword, a stray
// token) end within two tokens of where it resumes: the ";" or END it resumed
// at, and the name after an END that closed the wrong construct; while two
// real faults that close are rare, as a statement has at least three tokens.
// Where recovery resumed after a ";", the next statement's start is a sure
// restart and ends the quiet at once (SureRestart), so that a fault in its
// first tokens is heard. Faults that a skip runs over are not seen at all.
constexpr std::uint32_t kQuietTokens = 3;

// Held-back errors cost a Resync each, and an adversarial source can raise
// one every token or two. After this many the check ends: a source whose
// recovery keeps failing is not checked further, and a source with errors
// costs at most about one plain check more (bench/parser_bench shows it).
constexpr std::uint32_t kHeldBackLimit = 256;

bool GoOn = false;            // the check goes on after errors
std::int32_t ErrorsLeft = 0;  // before the cap ends the check
bool AnyError = false;
std::uint32_t Mark = 0;  // TokenCount at the last error or resumption
std::uint32_t HeldBack = 0;  // errors held back so far

// Whether a finding raised now is to be recorded.
bool Heard() { return !AnyError || TokenCount - Mark >= kQuietTokens; }

// Records the error `finding` of a check that goes on after errors, unless
// it is held back; ends the check at the cap.
[[gnu::cold]] void RecordError(Finding finding) {
  const bool heard = Heard();
  AnyError = true;
  Mark = TokenCount;
  if (!heard) {
    if (++HeldBack == kHeldBackLimit) {
      Result->stoppedEarly = true;
      throw RunEnded{};
    }
    return;
  }
  Result->findings.push_back(std::move(finding));
  Result->outcome = Outcome::Diagnostic;
  if (--ErrorsLeft == 0) {
    Result->stoppedEarly = true;
    throw RunEnded{};
  }
}

Finding AtCurrentToken(const TMessage& m, Severity severity, std::string text) {
  Finding f;
  f.severity = severity;
  f.code = m.code;
  f.message = std::move(text);
  f.consolePrefix = m.consolePrefix;
  f.consoleLine = LineNr;
  f.span = Place();
  return f;
}
}  // namespace

void InitDiagnostics(CheckResult& result, PlaceOfToken place, std::int32_t maxErrors) {
  Result = &result;
  Place = place;
  LineNr = 0;
  TokenCount = 0;
  GoOn = maxErrors > 0;
  ErrorsLeft = maxErrors;
  AnyError = false;
  Mark = 0;
  HeldBack = 0;
}

bool GoesOnAfterErrors() { return GoOn; }

bool NoErrorYet() { return !AnyError; }

void Resynchronised() { Mark = TokenCount; }

void SureRestart() { Mark = TokenCount - kQuietTokens; }

void Warn(const TMessage& m) {
  if (!Heard()) return;
  Result->findings.push_back(AtCurrentToken(m, Severity::Warning, std::string(m.text)));
}

void EndWithDiagnostic(Finding finding) {
  if (GoOn) {
    RecordError(std::move(finding));
    throw Resync{};
  }
  Result->findings.push_back(std::move(finding));
  Result->outcome = Outcome::Diagnostic;
  throw RunEnded{};
}

namespace {
Finding ErrorFinding(const TMessage& m, std::initializer_list<std::string_view> args,
                     std::string_view name) {
  Finding f = AtCurrentToken(m, Severity::Error, Format(m.text, args));
  f.name = name;
  return f;
}
}  // namespace

void ReportError(const TMessage& m, std::initializer_list<std::string_view> args,
                 std::string_view name) {
  EndWithDiagnostic(ErrorFinding(m, args, name));
}

void ReportNameError(const TMessage& m, std::initializer_list<std::string_view> args,
                     std::string_view name) {
  if (!GoOn) EndWithDiagnostic(ErrorFinding(m, args, name));
  RecordError(ErrorFinding(m, args, name));
}

void ReportExpected(std::initializer_list<TSymbol> expected, TSymbol found) {
  std::string list;
  for (const TSymbol kind : expected) {
    if (!list.empty()) list += ", ";
    list += SymbolName(kind);
  }
  ReportError(ErrExpected, {list, SymbolName(found)});
}

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  const std::string_view* arg = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const bool placeholder = pattern[i] == '%' && i + 1 < pattern.size() &&
                             (pattern[i + 1] == 's' || pattern[i + 1] == 'd' ||
                              pattern[i + 1] == 'p');
    if (placeholder && arg != args.end()) {
      out += *arg++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}
