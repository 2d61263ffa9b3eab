// The command line: `parser [OPTION]... [FILE]...`. Reads the options, checks
// the files one after another, writes each result in the chosen form, and
// works out the exit status.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "cli/console.h"
#include "cli/forms.h"
#include "cli/options.h"
#include "failure.h"
#include "lsp/server.h"
#include "source.h"

namespace {

// Exit statuses of the GNU and JSON forms (the console form has its own).
constexpr int kAllClean = 0;
constexpr int kSomeDiagnostic = 1;
constexpr int kNotChecked = 2;  // a failure report, a usage or write error

// Output is gathered and written in blocks of about this size.
constexpr std::size_t kOutputBlock = 64 * 1024;

std::string_view ProgramName(int argc, char** argv) {
  std::string_view program = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  program.remove_prefix(program.find_last_of('/') + 1);
  return program.empty() ? "parser" : program;
}

bool IsStandardInput(const std::string& file) { return file.empty() || file == "-"; }

// ---- The GNU and JSON forms ---------------------------------------------

// Regular files up to this size are read whole for their hints; larger ones
// get none. Files are read into a buffer kept from file to file.
constexpr std::size_t kWholeFileLimit = std::size_t{64} << 20;

enum class Read : unsigned char { Whole, Stream, OutOfMemory };

// Reads `fd` to its end into `buffer`; false on a read error.
bool ReadToEnd(int fd, std::string& buffer, std::size_t sizeHint) {
  std::size_t length = 0;
  buffer.resize(std::max(buffer.size(), sizeHint + 1));
  for (;;) {
    if (length == buffer.size()) buffer.resize(2 * length);
    const ssize_t n = read(fd, buffer.data() + length, buffer.size() - length);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    length += static_cast<std::size_t>(n);
  }
  buffer.resize(length);
  return true;
}

// Puts the whole of `fd` into `buffer` if it is a regular file (up to the
// limit) or a pipe. Devices, directories, large files, read errors and files
// that do not fit into memory are left to the streaming check, which gives
// the same result as the console form.
Read ReadWhole(int fd, std::string& buffer) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return Read::Stream;
  const bool regular = S_ISREG(st.st_mode);
  if (!(regular || S_ISFIFO(st.st_mode))) return Read::Stream;
  const std::size_t size = regular ? static_cast<std::size_t>(st.st_size) : 0;
  if (size > kWholeFileLimit) return Read::Stream;
  const off_t start = regular ? lseek(fd, 0, SEEK_CUR) : 0;
  try {
    return ReadToEnd(fd, buffer, size) ? Read::Whole : Read::Stream;
  } catch (const std::bad_alloc&) {
    // A file can still be streamed, from where it was; what a pipe gave is
    // gone.
    std::string().swap(buffer);
    if (regular && lseek(fd, start, SEEK_SET) == start) return Read::Stream;
    return Read::OutOfMemory;
  }
}

// The result of a file that did not fit into memory.
CheckResult OutOfMemoryResult() {
  CheckResult result;
  result.outcome = Outcome::Failure;
  result.failure = Failure{FailureKind::OutOfMemory, "Zu wenig Arbeitsspeicher", 0};
  Finding finding;
  finding.code = FailureCode(FailureKind::OutOfMemory);
  finding.message = result.failure->message;
  result.findings.push_back(std::move(finding));
  return result;
}

// Checks one file with hints. Hints need the text in memory, but only a
// check that found something has anything to hint at: a regular file is
// streamed as the console form streams it, so that a clean file costs no
// more than there, and read whole for a second check with hints only after
// a finding. What cannot be read twice (standard input, a pipe given by
// path) is read whole at once. Whatever is not read whole goes through the
// streaming check, which also words every failure to open or read it.
//
// With all errors asked for, the second check goes on after the first error;
// a file that cannot be read whole gets it streamed.
CheckResult CheckWhole(const std::string& file, std::string& buffer, const Options& asked) {
  CheckOptions options;
  options.hints = true;
  options.allErrors = asked.allErrors;
  options.maxErrors = asked.maxErrors;
  const bool standardInput = IsStandardInput(file);
  Read read = Read::Stream;
  if (standardInput) {
    if (!StandardInputClosed && isatty(STDIN_FILENO) == 0) read = ReadWhole(STDIN_FILENO, buffer);
  } else if (const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      CheckResult streamed = CheckFile(file);
      if (!streamed.findings.empty()) read = ReadWhole(fd, buffer);
      if (read != Read::Whole) {
        close(fd);
        return options.allErrors && !streamed.findings.empty() ? CheckFile(file, options)
                                                               : streamed;
      }
    } else {
      read = ReadWhole(fd, buffer);
    }
    close(fd);
  }
  switch (read) {
    case Read::Whole: return CheckText(buffer, options);
    case Read::OutOfMemory: return OutOfMemoryResult();
    case Read::Stream: break;
  }
  return CheckFile(standardInput ? "" : file, options);
}

int FileStatus(const CheckResult& result) {
  constexpr int kByOutcome[] = {kAllClean, kSomeDiagnostic, kNotChecked};
  return kByOutcome[static_cast<int>(result.outcome)];
}

using Render = std::string (*)(const CheckResult&, std::string_view);

struct FilesRun {
  const Options* options;
  const std::vector<std::string>* files;  // no file given: standard input
  Render render;
  int status = kAllClean;
  bool writeFailed = false;
};

// The loop over all files, on the run stack as a whole.
void CheckAll(void* context) {
  FilesRun& run = *static_cast<FilesRun*>(context);
  std::string buffer, out;
  for (const std::string& file : *run.files) {
    const std::string_view name = IsStandardInput(file) ? run.options->stdinName : file;
    try {
      const CheckResult result = CheckWhole(file, buffer, *run.options);
      out += run.render(result, name);
      run.status = std::max(run.status, FileStatus(result));
    } catch (const std::bad_alloc&) {
      // The result or its text did not fit: the file counts as not checked,
      // and says so if even that much fits.
      run.status = kNotChecked;
      std::string().swap(buffer);
      try {
        out += run.render(OutOfMemoryResult(), name);
      } catch (const std::bad_alloc&) {
      }
    }
    if (out.size() >= kOutputBlock) {
      run.writeFailed = run.writeFailed || !WriteAll(STDOUT_FILENO, out);
      out.clear();
    }
  }
  run.writeFailed = run.writeFailed || !WriteAll(STDOUT_FILENO, out);
}

int RunForms(const Options& options, Format format) {
  StandardInputClosed = !ReserveStandardFd(STDIN_FILENO);
  if (!ReserveStandardFd(STDOUT_FILENO)) return kNotChecked;
  const std::vector<std::string> standardInput = {"-"};
  FilesRun run{&options, options.files.empty() ? &standardInput : &options.files,
               format == Format::Json ? JsonLine : GnuText};
  // Without a run stack each check still looks for one itself, and reports
  // the lack of it as its failure.
  if (!OnRunStack(CheckAll, &run)) CheckAll(&run);
  return run.writeFailed ? kNotChecked : run.status;
}

// ---- The entry ------------------------------------------------------------

int UsageError(std::string_view program, const std::string& error) {
  const std::string p(program);
  WriteAll(STDERR_FILENO, p + ": " + error + " (see '" + p + " --help')\n");
  return kNotChecked;
}

int WriteInfo(const std::string& text) { return WriteAll(STDOUT_FILENO, text) ? 0 : 1; }

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away must not kill the run: the write fails instead.
  std::signal(SIGPIPE, SIG_IGN);
  const std::string_view program = ProgramName(argc, argv);
  const Options options = ParseOptions(argc, argv);
  if (!options.error.empty()) return UsageError(program, options.error);
  if (options.lsp) return RunLanguageServer(STDIN_FILENO, STDOUT_FILENO);
  if (options.help) return WriteInfo(UsageText(program));
  if (options.version) return WriteInfo(VersionText());
  const Format format = ChosenFormat(options);
  if (format != Format::Console) return RunForms(options, format);
  const bool standardInput = options.files.empty() || IsStandardInput(options.files[0]);
  return RunConsole(standardInput ? "" : options.files[0], program);
}
