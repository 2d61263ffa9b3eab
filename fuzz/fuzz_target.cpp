// Fuzz target: runs the whole check on arbitrary bytes and tests the shape
// of its result and of the console text rendered from it, besides the
// sanitizers' watch for crashes and leaks.
//
// Each input is checked twice, with the source in one block and in small
// blocks, and the two must agree; names are recorded and hints given in one
// of the two, and neither may change anything else.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check.h"
#include "cli/console.h"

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

// Every span lies inside the source, starts before it ends and stays on one
// line; a diagnostic's console line is the line of its token, or the next
// one when a line end follows the token.
void CheckFindings(const CheckResult& r, std::string_view source) {
  for (const Finding& f : r.findings) {
    if (f.code.empty() || f.message.empty()) FailResult("finding without code or text", source);
    if (!f.span) {
      if (f.consoleLine != 0 || (f.code != "F1" && f.code != "F4"))
        FailResult("finding without a place", source);
      continue;
    }
    const Span& s = *f.span;
    if (s.start.line < 1 || s.start.column < 1 || !Before(s.start, s.end) ||
        s.start.line != s.end.line ||
        static_cast<std::size_t>(s.end.column - 1) > source.size())
      FailResult("span out of shape", source);
    if (f.code[0] != 'F' && f.consoleLine != s.start.line && f.consoleLine != s.start.line + 1)
      FailResult("console line neither the token's nor the next", source);
  }
  // A failure ends the check as a failure, or, for a fault of the program
  // (a number that does not convert), as its diagnostic.
  if ((r.outcome == Outcome::Failure && !r.failure) || (r.failure && r.outcome == Outcome::Clean))
    FailResult("failure outcome without its failure", source);
}

// Every hint has its text, and its related place and its fix inside the source.
void CheckHints(const CheckResult& r, std::string_view source) {
  for (const Finding& f : r.findings)
    for (const Hint& h : f.hints) {
      if (h.text.empty()) FailResult("hint without text", source);
      const auto outOfShape = [&](const Span& s) {
        return s.start.line < 1 || s.start.column < 1 || !Before(s.start, s.end) ||
               static_cast<std::size_t>(s.end.column - 1) > source.size();
      };
      if (h.related && outOfShape(*h.related)) FailResult("hint's place out of shape", source);
      if (h.fix && outOfShape(h.fix->span)) FailResult("fix's place out of shape", source);
    }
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  CheckOne(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
