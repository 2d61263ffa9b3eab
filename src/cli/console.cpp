#include "cli/console.h"

#include <cstdio>

#include "line_index.h"

namespace {

constexpr std::size_t kReportLimit = 1024;  // characters of a failure report

void AddLine(std::string& out, std::string_view text) {
  out += text;
  out += "\r\n";
}

void AddFindingLine(std::string& out, const Finding& f) {
  out += std::to_string(f.consoleLine);
  out += ": ";
  AddLine(out, f.message);
}

}  // namespace

std::string FailureReport(const Failure& failure, std::string_view program) {
  char address[9];
  std::snprintf(address, sizeof address, "%08X",
                static_cast<unsigned>(failure.address & 0xFFFFFFFFu));
  std::string text = "Exception ";
  text += FailureKindName(failure.kind);
  text += " in Modul ";
  text += program;
  text += " bei ";
  text += address;
  text += ".\n";
  text += failure.message;
  if (!failure.message.empty() && failure.message.back() != '.') text += '.';
  // Cut at a number of UTF-8 characters: bytes that start one.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsUtf8Continuation(static_cast<unsigned char>(text[i])) && ++chars > kReportLimit) {
      text.resize(i);
      break;
    }
  }
  return text;
}

std::string ConsoleText(const CheckResult& result, std::string_view program) {
  std::string out;
  // The warnings before the first error: the console stops there, also for a
  // check that went on after it.
  const Finding* error = result.Error();
  for (const Finding& f : result.findings) {
    if (&f == error) break;
    if (f.severity == Severity::Warning) AddFindingLine(out, f);
  }
  // The first error; or a failure where no error came before it (also one
  // that the other forms count as a fault of the program: the console's
  // failure report).
  if (result.outcome == Outcome::Clean)
    AddLine(out, kSuccessLine);
  else if (result.failure && (error == nullptr || error == &result.findings.back()))
    AddLine(out, FailureReport(*result.failure, program));
  else
    AddFindingLine(out, *error);
  return out;
}

int ConsoleStatus(const CheckResult& result) { return result.failure ? 1 : 0; }
