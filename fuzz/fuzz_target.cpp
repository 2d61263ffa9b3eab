// Fuzz target: runs the whole check on arbitrary bytes and tests the shape
// of its result and of the console text rendered from it, besides the
// sanitizers' watch for crashes and leaks.
//
// Each input is checked twice, with the source in one block and in small
// blocks, and the two must agree; names are recorded and hints given in one
// of the two, and neither may change anything else. Then twice more going
// on after errors, again whole and in small blocks, with a cap that varies
// with the input: the findings must be in source order, inside the source,
// at most the cap, the same both ways, and begin with the first check's.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check.h"
#include "cli/console.h"
#include "cli/console_run.h"
#include "failure.h"
#include "line_index.h"

namespace {

[[noreturn]] void Fail(const char* what, const CheckOutcome& r) {
  std::fprintf(stderr, "fuzz: %s (exit status %d), output:\n%.*s\n", what,
               r.exitStatus, static_cast<int>(r.output.size()),
               r.output.data());
  std::abort();
}

bool IsLineNumber(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// "<line>: <text>" with `text` starting with `prefix`.
bool IsDiagnostic(std::string_view line, std::string_view prefix) {
  const std::size_t colon = line.find(": ");
  return colon != std::string_view::npos &&
         IsLineNumber(line.substr(0, colon)) &&
         line.substr(colon + 2).starts_with(prefix);
}

bool IsWarning(std::string_view line) {
  return IsDiagnostic(line, "Warning: Module ID <> End ID") ||
         IsDiagnostic(line, "Code after Module END is ignored!");
}

// Exit status 0: warnings, then the success line or one "Error" line; every
// line ends in a carriage return and a line feed.
void CheckOrderlyEnd(const CheckOutcome& r) {
  std::string_view rest = r.output;
  if (rest.empty()) Fail("no output", r);
  while (!rest.empty()) {
    const std::size_t eol = rest.find("\r\n");
    if (eol == std::string_view::npos) Fail("line without CR LF", r);
    const std::string_view line = rest.substr(0, eol);
    if (line.find('\n') != std::string_view::npos) Fail("stray line feed", r);
    rest.remove_prefix(eol + 2);
    const bool last = rest.empty();
    if (last && line != kSuccessLine && !IsDiagnostic(line, "Error "))
      Fail("last line is neither success nor error", r);
    if (!last && !IsWarning(line)) Fail("unexpected line before the end", r);
  }
}

std::size_t Utf8Length(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Exit status 1: warnings written before the failure, then the two-line
// failure report, whose message ends in a period unless the report was cut
// at 1024 characters.
void CheckFailureReport(const CheckOutcome& r) {
  std::string_view out = r.output;
  while (!out.starts_with("Exception ")) {
    const std::size_t eol = out.find("\r\n");
    if (eol == std::string_view::npos || !IsWarning(out.substr(0, eol)))
      Fail("failure report after a line that is no warning", r);
    out.remove_prefix(eol + 2);
  }
  const std::size_t lf = out.find('\n');
  if (lf == std::string_view::npos ||
      out[lf - 1] == '\r' || !out.ends_with("\r\n") ||
      out.find('\n', lf + 1) != out.size() - 1)
    Fail("malformed failure report", r);
  if (!out.ends_with(".\r\n") && Utf8Length(out) != 1024 + 2)
    Fail("failure report without its period", r);
}

// The output with the address in a failure report's first line masked: a
// report raised at another place in the code may name another address.
std::string WithoutAddress(std::string output) {
  const std::size_t report = output.find("Exception ");
  const std::size_t at = output.find(" bei ", report == std::string::npos ? output.size() : report);
  const std::size_t dot = at == std::string::npos ? at : output.find('.', at);
  if (dot != std::string::npos) output.replace(at, dot - at, " bei X");
  return output;
}

[[noreturn]] void FailResult(const char* what, std::string_view source) {
  std::fprintf(stderr, "fuzz: %s, source of %zu bytes\n", what, source.size());
  std::abort();
}

bool Before(const Position& a, const Position& b) {
  return a.line < b.line || (a.line == b.line && a.column <= b.column);
}

// The finding that reports the check's failure: it has no console line, as
// the console shows a failure by its report, not by a diagnostic line.
bool IsFailureFinding(const Finding& f, const CheckResult& r) {
  return r.failure && f.code == FailureCode(r.failure->kind);
}

// Whether `p` is a place of the source: its line at most the source's line
// count, its column at most that line's length + 1.
bool InsideSource(const Position& p, const LineIndex& lines) {
  if (p.line < 1 || p.column < 1 || static_cast<std::size_t>(p.line) > lines.LineCount())
    return false;
  const std::size_t line = static_cast<std::size_t>(p.line) - 1;
  return static_cast<std::size_t>(p.column) <= lines.ContentEnd(line) - lines.Start(line) + 1;
}

// Every span lies inside the source, starts before it ends and stays on one
// line; a diagnostic's console line is the line of its token, or the next
// one when a line end follows the token.
void CheckFindings(const CheckResult& r, std::string_view source) {
  const LineIndex lines(source);
  for (const Finding& f : r.findings) {
    if (f.code.empty() || f.message.empty()) FailResult("finding without code or text", source);
    if (!f.span) {
      if (f.consoleLine != 0 || !IsFailureFinding(f, r))
        FailResult("finding without a place", source);
      continue;
    }
    const Span& s = *f.span;
    if (!InsideSource(s.start, lines) || !InsideSource(s.end, lines) || !Before(s.start, s.end) ||
        s.start.line != s.end.line)
      FailResult("span out of shape", source);
    if (!IsFailureFinding(f, r) && f.consoleLine != s.start.line &&
        f.consoleLine != s.start.line + 1)
      FailResult("console line neither the token's nor the next", source);
  }
// A failure has its kind; a diagnostic may have one too, for a number
  // that does not convert, which the console reports as a failure.
  if (r.outcome == Outcome::Failure && !r.failure)
    FailResult("failure outcome without its failure", source);
  if (r.outcome == Outcome::Clean && r.failure) FailResult("clean outcome with a failure", source);
}

bool InShape(const Span& s, std::string_view source) {
  const LineIndex lines(source);
  return InsideSource(s.start, lines) && InsideSource(s.end, lines) && Before(s.start, s.end);
}

// Every hint has its text, and a related place and a fix inside the source.
void CheckHints(const CheckResult& r, std::string_view source) {
  for (const Finding& f : r.findings)
    for (const Hint& h : f.hints) {
      if (h.text.empty()) FailResult("hint without text", source);
      if (h.related && !InShape(*h.related, source))
        FailResult("hint's place out of shape", source);
      if (h.fix && !InShape(h.fix->span, source)) FailResult("hint's fix out of shape", source);
    }
}

bool SameFinding(const Finding& a, const Finding& b) {
  return a.code == b.code && a.message == b.message && a.span == b.span &&
         a.consoleLine == b.consoleLine;
}

// A check that goes on after errors, against `plain`, the check that ended at
// its first error.
void CheckGoingOn(std::string_view source, const CheckResult& plain, std::size_t block) {
  CheckOptions options{.allErrors = true};
  options.maxErrors = 1 + static_cast<std::int32_t>(source.size() % 7);
  const CheckResult all = CheckText(source, options);
  CheckFindings(all, source);
  std::int32_t errors = 0;
  const Position* last = nullptr;
  for (const Finding& f : all.findings) {
    if (f.severity == Severity::Error && !IsFailureFinding(f, all)) ++errors;
    if (!f.span) continue;
    if (last != nullptr && !Before(*last, f.span->start))
      FailResult("findings out of source order", source);
    last = &f.span->start;
  }
  if (errors > options.maxErrors) FailResult("more errors than the cap", source);
  if ((all.outcome == Outcome::Clean) != (plain.outcome == Outcome::Clean))
    FailResult("clean one way and not the other", source);
  // The first error, and the warnings before it, are the first check's.
  const Finding* first = all.Error();
  const Finding* plainFirst = plain.Error();
  if ((first == nullptr) != (plainFirst == nullptr) ||
      (first != nullptr && !SameFinding(*first, *plainFirst)))
    FailResult("another first error", source);
  if (WithoutAddress(ConsoleText(all)) != WithoutAddress(ConsoleText(plain)))
    FailResult("another console text going on after errors", source);
  // Read in small blocks, with names and hints, it finds the same.
  options.recordNames = true;
  options.hints = true;
  const CheckResult recorded = CheckText(source, options, block);
  CheckHints(recorded, source);
  if (recorded.findings.size() != all.findings.size())
    FailResult("other findings going on when read in small blocks", source);
  for (std::size_t i = 0; i < all.findings.size(); ++i)
    if (!SameFinding(all.findings[i], recorded.findings[i]))
      FailResult("another finding going on when read in small blocks", source);
  for (const Use& u : recorded.names.uses)
    if (u.declaration >= static_cast<std::int32_t>(recorded.names.declarations.size()))
      FailResult("a use resolved to no declaration going on after errors", source);
  for (const Declaration& d : recorded.names.declarations)
    if (d.extent && !Before(d.extent->start, d.extent->end))
      FailResult("an extent that ends before it starts", source);
}

void CheckOne(std::string_view source) {
  const CheckResult result = CheckText(source);
  CheckFindings(result, source);
  const CheckOutcome r{ConsoleStatus(result), ConsoleText(result)};
  if (r.exitStatus == 0)
    CheckOrderlyEnd(r);
  else if (r.exitStatus == 1)
    CheckFailureReport(r);
  else
    Fail("exit status neither 0 nor 1", r);
  // The same source handed over in small blocks, as a file is read, must
  // give the same run: tokens, line ends and comments then cross block
  // boundaries at many places. The block size varies with the input.
  const std::size_t block = 1 + source.size() % 11;
  const CheckResult recorded = CheckText(source, {.recordNames = true, .hints = true}, block);
  CheckHints(recorded, source);
  const CheckOutcome inBlocks{ConsoleStatus(recorded), ConsoleText(recorded)};
  if (inBlocks.exitStatus != r.exitStatus ||
      WithoutAddress(inBlocks.output) != WithoutAddress(r.output))
    Fail("another run when read in small blocks", inBlocks);
  for (std::size_t i = 0; i < result.findings.size(); ++i)
    if (result.findings[i].span != recorded.findings[i].span)
      FailResult("another place when read in small blocks", source);
  for (const Use& u : recorded.names.uses)
    if (u.declaration >= static_cast<std::int32_t>(recorded.names.declarations.size()))
      FailResult("a use resolved to no declaration", source);
  CheckGoingOn(source, result, block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  CheckOne(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
