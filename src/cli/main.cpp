// The command line: `parser [OPTION]... [FILE]...`. Reads the options, checks
// the files one after another, writes each result in the chosen form, and
// works out the exit status.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "cli/console_run.h"
#include "cli/forms.h"
#include "cli/options.h"
#include "cli/report.h"
#include "lsp/server.h"
#include "process_io.h"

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

int FileStatus(const CheckResult& result) {
  constexpr int kByOutcome[] = {kAllClean, kSomeDiagnostic, kNotChecked};
  return kByOutcome[static_cast<int>(result.outcome)];
}

struct FilesRun {
  const Options* options;
  CheckOptions check;
  const std::vector<std::string>* files;  // no file given: standard input
  Report* report;
  int status = kAllClean;
  bool writeFailed = false;
};

// Writes out what has gathered; false once nobody reads standard output.
bool Flush(std::string& out, std::string& err) {
  const bool written = WriteAll(STDOUT_FILENO, out);
  WriteAll(STDERR_FILENO, err);
  out.clear();
  err.clear();
  return written;
}

// How many files are checked between two looks at whether standard output
// is still read, for a run whose files give no output for a while.
constexpr std::size_t kFilesPerLook = 32;

// The loop over all files, on the run stack as a whole. When standard
// output can no longer be written, its reader is gone: the run stops there.
void CheckAll(void* context) {
  FilesRun& run = *static_cast<FilesRun*>(context);
  std::string out, err;
  std::size_t checked = 0;
  for (const std::string& file : *run.files) {
    const bool standardInput = IsStandardInput(file);
    const std::string_view name = standardInput ? run.options->stdinName : file;
    try {
      const CheckResult result = CheckFile(standardInput ? "" : file, run.check);
      run.report->Add(result, name, out, err);
      run.status = std::max(run.status, FileStatus(result));
    } catch (const std::bad_alloc&) {
      // The result or its text did not fit: the file counts as not checked,
      // and says so if even that much fits.
      run.status = kNotChecked;
      try {
        run.report->Add(OutOfMemoryResult(), name, out, err);
      } catch (const std::bad_alloc&) {
      }
    }
    const bool look = ++checked % kFilesPerLook == 0;
    const bool full = out.size() >= kOutputBlock || err.size() >= kOutputBlock;
    if ((full && !Flush(out, err)) ||
        (look && ReaderGone(STDOUT_FILENO))) {
      run.writeFailed = true;
      return;
    }
  }
  out += run.report->End();
  run.writeFailed = !Flush(out, err);
}

int RunForms(const Options& options, Format format) {
  CheckOptions check;
  check.hints = true;
  check.allErrors = options.allErrors;
  check.maxErrors = options.maxErrors;
  check.standardInputClosed = !ReserveStandardFd(STDIN_FILENO);
  if (!ReserveStandardFd(STDOUT_FILENO)) return kNotChecked;
  const std::vector<std::string> standardInput = {"-"};
  Report report(options, format);
  FilesRun run{&options, check, options.files.empty() ? &standardInput : &options.files, &report};
  // Without a run stack each check still looks for one itself, and reports
  // the lack of it as its failure.
  if (!OnRunStack(CheckAll, &run)) CheckAll(&run);
  if (run.writeFailed) return kNotChecked;
  WriteAll(STDERR_FILENO, report.Summary());
  return run.status;
}

// ---- The entry ------------------------------------------------------------

int UsageError(std::string_view program, const std::string& error) {
  const std::string p(program);
  WriteAll(STDERR_FILENO, p + ": " + error + " (see '" + p + " --help')\n");
  return kNotChecked;
}

int WriteInfo(const std::string& text) { return WriteAll(STDOUT_FILENO, text) ? 0 : 1; }

// With no file, standard input is the source; at a terminal that would wait
// for a program to be typed, which nobody starting the checker alone means.
bool AloneAtTerminal(const Options& options) {
  return options.files.empty() && isatty(STDIN_FILENO) == 1;
}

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
  if (AloneAtTerminal(options)) {
    WriteAll(STDERR_FILENO, TerminalUsage(program));
    return kNotChecked;
  }
  const Format format = ChosenFormat(options);
  if (format != Format::Console) return RunForms(options, format);
  const bool standardInput = options.files.empty() || IsStandardInput(options.files[0]);
  return RunConsole(standardInput ? "" : options.files[0], program);
}
