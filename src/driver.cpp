#include "driver.h"

#include <csignal>
#include <cstdio>
#include <new>

#include "diagnostics.h"
#include "ident_table.h"
#include "parser.h"
#include "platform.h"
#include "scanner.h"

namespace {

// The stacks on which a run is checked, largest first. The parser's nesting
// guard stops long before a source can use the first up, also in builds with
// large frames. Where the address space is too tight for it (a sandbox with a
// memory limit, say), a smaller stack with a proportionally smaller nesting
// limit still checks every ordinary source.
constexpr std::size_t kRunStacks[] = {std::size_t{128} << 20,
                                      std::size_t{32} << 20,
                                      std::size_t{8} << 20};

constexpr std::size_t kReportLimit = 1024;  // characters of a failure report

std::string_view ModuleName;
int ExitStatus = 0;

// The run sequence, from opening the source to the end of the run.
void CheckRun() {
  OpenSource();
  Ch = ' ';
  LineNr = 1;
  GetSymbol();
  ParseModule();
  WriteLine(kSuccessLine);
  WaitForEnter();
  CloseSource();
}

void WriteReport(const Failure& failure) {
  ExitStatus = 1;
  try {
    WriteLastWords(FailureReport(failure, ModuleName));
  } catch (const std::bad_alloc&) {
  }
}

// Out of memory anywhere: the report is built only now, and if even that
// fails the run still ends with exit status 1.
void ReportOutOfMemory(const void* where) {
  ExitStatus = 1;
  try {
    WriteReport(Failure{FailureKind::OutOfMemory, "Zu wenig Arbeitsspeicher",
                        ImageOffset(where)});
  } catch (const std::bad_alloc&) {
  }
}

// Runs one check on the streams that BeginRun prepared, and sets ExitStatus.
// Every way a run can end arrives here: the clean end, a diagnostic (which
// unwinds as RunEnded once its wait is over) and each failure.
void Run() {
  try {
    try {
      CheckRun();
    } catch (const RunEnded&) {
    }
    FlushOutput();
    ExitStatus = 0;
  } catch (const Failure& failure) {
    WriteReport(failure);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(reinterpret_cast<const void*>(&Run));
  }
  EndRun();
}

// Prepares the units in the order of their dependencies and runs the check
// on a stack of its own.
int RunChecked(const RunStreams& streams, std::string_view module) {
  ModuleName = module;
  ExitStatus = 1;
  try {
    BeginRun(streams);
    InitDiagnostics();
    InitScanner();
    InitIdentTable();
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(reinterpret_cast<const void*>(&RunChecked));
    return ExitStatus;
  }
  for (const std::size_t stack : kRunStacks) {
    InitParser(kMaxNesting / static_cast<std::int32_t>(kRunStacks[0] / stack));
    if (RunOnOwnStack(Run, stack)) return ExitStatus;
  }
  ReportOutOfMemory(reinterpret_cast<const void*>(&RunChecked));
  return ExitStatus;
}

// Counts UTF-8 characters: every byte that does not continue a sequence.
bool StartsCharacter(unsigned char b) { return (b & 0xC0) != 0x80; }

}  // namespace

std::string FailureReport(const Failure& failure, std::string_view module) {
  char address[9];
  std::snprintf(address, sizeof address, "%08X",
                static_cast<unsigned>(failure.address & 0xFFFFFFFFu));
  std::string text = Format("Exception %s in Modul %s bei %p.",
                            {FailureKindName(failure.kind), module, address});
  text += '\n';
  text += failure.message;
  if (!failure.message.empty() && failure.message.back() != '.') text += '.';
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (StartsCharacter(static_cast<unsigned char>(text[i])) &&
        ++chars > kReportLimit) {
      text.resize(i);
      break;
    }
  }
  return text;
}

CheckOutcome CheckSource(std::string_view source, std::string_view input,
                         std::string_view module, std::size_t sourceBlock) {
  CheckOutcome outcome{1, {}};
  RunStreams streams;
  streams.inMemory = true;
  streams.source = source;
  streams.sourceBlock = sourceBlock;
  streams.input = input;
  streams.output = &outcome.output;
  outcome.exitStatus = RunChecked(streams, module);
  return outcome;
}

int RunCommandLine(int argc, char** argv) {
  // A reader that goes away must not kill the run: the write fails instead,
  // and the run ends with exit status 1.
  std::signal(SIGPIPE, SIG_IGN);
  std::string_view program = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  program.remove_prefix(program.find_last_of('/') + 1);
  if (program.empty()) program = "parser";
  ModuleName = program;
  RunStreams streams;
  try {
    if (argc > 1 && argv[1] != nullptr) streams.path = argv[1];
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(reinterpret_cast<const void*>(&RunCommandLine));
    return ExitStatus;
  }
  return RunChecked(streams, program);
}
