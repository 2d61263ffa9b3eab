#include "cli/console.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "check.h"
#include "source.h"

namespace {

constexpr std::size_t kReportLimit = 1024;  // characters of a failure report

// Counts UTF-8 characters: every byte that does not continue a sequence.
bool StartsCharacter(unsigned char b) { return (b & 0xC0) != 0x80; }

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
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (StartsCharacter(static_cast<unsigned char>(text[i])) && ++chars > kReportLimit) {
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
  // A failure shows only when no error came before it.
  if (result.outcome == Outcome::Clean)
    AddLine(out, kSuccessLine);
  else if (result.outcome == Outcome::Failure &&
           (error == nullptr || error == &result.findings.back()))
    AddLine(out, FailureReport(*result.failure, program));
  else
    AddFindingLine(out, *error);
  return out;
}

int ConsoleStatus(const CheckResult& result) { return result.outcome == Outcome::Failure ? 1 : 0; }

CheckOutcome CheckSource(std::string_view source, std::string_view program, std::size_t block) {
  const CheckResult result = CheckText(source, {}, block);
  return {ConsoleStatus(result), ConsoleText(result, program)};
}

// ---- The process's own streams ------------------------------------------------

bool ReserveStandardFd(int fd) {
  if (fcntl(fd, F_GETFD) != -1) return true;
  const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  if (null >= 0 && null != fd) {
    dup2(null, fd);
    close(null);
  }
  return false;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

namespace {

// The wait for Enter, which keeps a console window open until the person in
// front of it has read the result. Only a terminal has a person in front of
// it: from a file or a pipe the wait returns at once and reads nothing, as
// that input belongs to someone else (the next name of a `while read` loop,
// say). At a terminal it reads and discards one line, a byte at a time so
// that nothing after it is taken: a line feed or a carriage return ends it
// (a terminal turns Enter into one of them), and so does the end of input.
// False if standard input cannot be read.
bool WaitForEnter() {
  if (isatty(0) == 0) return true;
  for (;;) {
    unsigned char b;
    const ssize_t n = read(0, &b, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0 || b == '\n' || b == '\r') return true;
  }
}

}  // namespace

int RunConsole(const std::string& path, std::string_view program) {
  const bool stdinOpen = ReserveStandardFd(0);
  const bool stdoutOpen = ReserveStandardFd(1);
  StandardInputClosed = !stdinOpen;
  CheckResult result = CheckFile(path);
  if (!stdoutOpen) return 1;
  std::string text = ConsoleText(result, program);
  const bool terminal = isatty(1);
  // On a terminal the lines are there before the wait; to a file or a pipe
  // the output is written when the run ends.
  if (terminal && !WriteAll(1, text)) return 1;
  if (result.outcome != Outcome::Failure && !WaitForEnter()) {
    try {
      RaiseIoFailure(errno);
    } catch (const Failure& failure) {
      result.outcome = Outcome::Failure;
      result.failure = failure;
    }
    const std::string report = FailureReport(*result.failure, program) + "\r\n";
    if (terminal) return WriteAll(1, report), 1;
    text += report;
  }
  if (!terminal && !WriteAll(1, text)) return 1;
  return ConsoleStatus(result);
}
