#include "cli/console_run.h"

#include <cerrno>

#include <unistd.h>

#include "check.h"
#include "cli/console.h"
#include "failure.h"
#include "process_io.h"
#include "source.h"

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
    const ssize_t n = ReadRetried(0, &b, 1);
    if (n < 0) return false;
    if (n == 0 || b == '\n' || b == '\r') return true;
  }
}

}  // namespace

int RunConsole(const std::string& path, std::string_view program) {
  CheckOptions options;
  options.standardInputClosed = !ReserveStandardFd(0);
  const bool stdoutOpen = ReserveStandardFd(1);
  CheckResult result = CheckFile(path, options);
  if (!stdoutOpen) return 1;
  std::string text = ConsoleText(result, program);
  const bool terminal = isatty(1);
  // On a terminal the lines are there before the wait; to a file or a pipe
  // the output is written when the run ends.
  if (terminal && !WriteAll(1, text)) return 1;
  if (!result.failure && !WaitForEnter()) {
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

CheckOutcome CheckSource(std::string_view source, std::string_view program, std::size_t block) {
  const CheckResult result = CheckText(source, {}, block);
  return {ConsoleStatus(result), ConsoleText(result, program)};
}
