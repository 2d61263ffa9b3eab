#include "check.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>

#include "diagnostics.h"
#include "failure.h"
#include "fault.h"
#include "grammar.h"
#include "hints.h"
#include "ident_table.h"
#include "scanner.h"
#include "source.h"

#if !defined(__EMSCRIPTEN__)
#include <pthread.h>
#endif

namespace {

// ---- One check -------------------------------------------------------------

// A file's text is read whole for the hints (after a finding only) up to
// these sizes: a regular file, read again, and a stream that cannot be,
// whose copy is kept as the check reads it.
constexpr std::size_t kFileHintLimit = std::size_t{64} << 20;
constexpr std::size_t kStreamHintLimit = std::size_t{4} << 20;

// Where a check's source comes from.
struct Job {
  enum { Memory, File } from;
  std::string_view text;
  std::size_t block;
  const std::string* path;
  const CheckOptions* options;
  CheckResult* result;
};

// The failures that arise at a token name its place; the others (the
// source cannot be read, memory runs out) have none.
bool HasToken(FailureKind kind) {
  return kind == FailureKind::Conversion || kind == FailureKind::IntegerOverflow ||
         kind == FailureKind::StackOverflow;
}

// A failure's finding carries its English text; the console's stays with
// the failure. A fault of the program is its diagnostic.
void RecordFailure(CheckResult& result, const Failure& failure, bool scanning) {
  result.outcome = IsProgramFault(failure.kind) ? Outcome::Diagnostic : Outcome::Failure;
  result.failure = failure;
  Finding f;
  f.code = FailureCode(failure.kind);
  f.message = failure.english;
  // A line counter that has run out can number no line.
  if (scanning && HasToken(failure.kind) && LineNr < INT32_MAX) f.span = TokenSpan();
  result.findings.push_back(std::move(f));
}

// The out-of-memory failure, raised at `where`. The result says so even if
// its texts cannot be had.
void RecordOutOfMemory(CheckResult& result, const void* where) {
  result.outcome = Outcome::Failure;
  result.failure = Failure{FailureKind::OutOfMemory, {}, {}, ImageOffset(where)};
  try {
    RecordFailure(result, MakeFailure(FailureKind::OutOfMemory, {}, result.failure->address),
                  false);
  } catch (const std::bad_alloc&) {
  }
}

// The note that stands for the hints of a source not read whole for them,
// given once, on the finding that ended the check (or the last one).
void SayHintsLeftOut(CheckResult& result, std::string text) {
  result.findings.back().hints.push_back({std::move(text), {}});
}

std::string TooLongForHints(std::size_t limit) {
  return "hints are left out: the source is longer than the " + std::to_string(limit >> 20) +
         " MiB read for them";
}

// The text that the hints read.
struct HintSource {
  std::string copy;  // a file's text, or a stream's copy as it is read
  std::string_view text;
  bool ready = false;  // `text` holds the whole source
};

// Gets the hints' text once the check has ended, while its source is still
// open: the source in memory, or after a finding in a file, the file read
// whole (a regular file again, a stream on from its copy). Without the
// memory for it the hints are left out.
void ReadHintText(const Job& job, CheckResult& result, HintSource& hints) {
  if (!job.options->hints) return;
  if (job.from == Job::Memory) {
    hints.text = job.text;
    hints.ready = true;
    return;
  }
  if (result.findings.empty()) return;
  const std::size_t limit = SourceIsRegularFile() ? kFileHintLimit : kStreamHintLimit;
  try {
    switch (ReadWholeSource(hints.copy, limit)) {
      case WholeText::Read:
        hints.text = hints.copy;
        hints.ready = true;
        break;
      case WholeText::TooLong: SayHintsLeftOut(result, TooLongForHints(limit)); break;
      case WholeText::NotArrived:
        SayHintsLeftOut(result, "hints are left out: the rest of the stream had not arrived "
                                "when the error was found");
        break;
      case WholeText::Unreadable: break;
    }
  } catch (const std::bad_alloc&) {
    std::string().swap(hints.copy);
  }
}

// The check itself, from opening the source to its end; returns only for a
// source without errors.
void RunCheck(const Job& job, bool& scanning, HintSource& hints) {
  if (job.from == Job::Memory) {
    OpenMemorySource(job.text, job.block);
  } else {
    OpenFileSource(*job.path, job.options->standardInputClosed);
    // A stream that cannot be read twice keeps what it gives for the hints.
    if (job.options->hints && !SourceIsRegularFile())
      CopySourceInto(hints.copy, kStreamHintLimit);
  }
  StartScan();
  scanning = true;
  GetSymbol();
  ParseModule();
  ReadHintText(job, *job.result, hints);
  CloseSource();
}

// Runs one check on the run stack; every way it can end arrives here.
void RunJob(const Job& job) {
  CheckResult& result = *job.result;
  bool scanning = false;
  HintSource hints;
  try {
    try {
      const CheckOptions& options = *job.options;
      InitDiagnostics(result, TokenSpan,
                      options.allErrors ? std::max(options.maxErrors, 1) : 0);
      InitIdentTable();
      InitParser(RunStackNesting(), job.options->recordNames ? &result.names : nullptr,
                 job.options->hints ? &result.fault : nullptr);
      RunCheck(job, scanning, hints);
    } catch (const RunEnded&) {
      ReadHintText(job, result, hints);
    } catch (const Resync&) {
      // An error at the module's own level that recovery cannot resume:
      // the check ends with what it found, before the end of the source
      // unless the error is that it ended.
      if (Sym != symNone) result.stoppedEarly = true;
      ReadHintText(job, result, hints);
    } catch (const Failure& failure) {
      RecordFailure(result, failure, scanning);
      ReadHintText(job, result, hints);
    }
  } catch (const std::bad_alloc&) {
    // Out of memory anywhere, also while a failure was being recorded. What
    // the check holds is given back first, so that the result can be made.
    ReleaseIdentTable();
    result.names = NameIndex{};
    result.fault = {};
    hints = {};
    RecordOutOfMemory(result, reinterpret_cast<const void*>(&RunJob));
  }
  FinishNames();
  ReleaseSource();
  try {
    if (hints.ready) {
      // One reading of the text's tokens serves the fault's record and the hints.
      TextTokens tokens(hints.text);
      const Finding* error = result.Error();
      if (result.fault.recorded && error && error->span)
        NoteOpenConstructs(result.fault, tokens, error->span->start);
      AddHints(result, tokens);
    }
  } catch (const std::bad_alloc&) {
    // Hints are an extra: without the memory for them the result stands.
  }
}

void RunJobOnStack(void* job) { RunJob(*static_cast<const Job*>(job)); }

CheckResult Run(Job job) {
  CheckResult result;
  job.result = &result;
  if (!OnRunStack(RunJobOnStack, &job)) {
    RecordOutOfMemory(result, reinterpret_cast<const void*>(&Run));
  }
  return result;
}

// ---- The run stack -----------------------------------------------------------

#if defined(__EMSCRIPTEN__)

// Without threads, checks run on the caller's stack; the browser's limit on
// nesting, which the WebAssembly build sets (src/wasm/CMakeLists.txt), keeps
// them inside it.
#ifndef PARSER_WASM_NESTING
#error "the WebAssembly build sets PARSER_WASM_NESTING"
#endif

}  // namespace

bool OnRunStack(void (*body)(void*), void* context) {
  body(context);
  return true;
}

std::int32_t RunStackNesting() { return PARSER_WASM_NESTING; }

#else

// The stacks that a run stack may get, largest first. The parser's nesting
// guard stops long before a source can use the first up, also in builds with
// large frames. Where the address space is too tight for it (a sandbox with a
// memory limit, say), a smaller stack with a proportionally smaller nesting
// limit still checks every ordinary source.
constexpr std::size_t kRunStacks[] = {std::size_t{128} << 20, std::size_t{32} << 20,
                                      std::size_t{8} << 20};

// The one thread that owns the run stack, and the hand-over of a body to
// it. Made at the first call and kept for the life of the process (never
// destroyed, as it may still wait when the process ends).
struct RunStack {
  std::mutex callers;  // one body at a time
  std::mutex m;
  std::condition_variable cv;
  void (*body)(void*) = nullptr;
  void* context = nullptr;
  bool done = false;
  std::int32_t nesting = 0;
};

RunStack* Stack = nullptr;
std::mutex StackMade;
thread_local bool OnStack = false;
std::int32_t NestingLimit = kMaxNesting;

void* Serve(void* arg) {
  auto& s = *static_cast<RunStack*>(arg);
  OnStack = true;
  for (;;) {
    std::unique_lock lock(s.m);
    s.cv.wait(lock, [&] { return s.body != nullptr; });
    lock.unlock();
    s.body(s.context);
    lock.lock();
    s.body = nullptr;
    s.done = true;
    s.cv.notify_all();
  }
  return nullptr;
}

// Starts the run stack's thread on the largest stack that can be had.
RunStack* MakeStack() {
  auto* s = new (std::nothrow) RunStack;
  if (s == nullptr) return nullptr;
  for (const std::size_t bytes : kRunStacks) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) break;
    pthread_t thread;
    const bool made = pthread_attr_setstacksize(&attr, bytes) == 0 &&
                      pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0 &&
                      pthread_create(&thread, &attr, Serve, s) == 0;
    pthread_attr_destroy(&attr);
    if (made) {
      s->nesting = kMaxNesting / static_cast<std::int32_t>(kRunStacks[0] / bytes);
      return s;
    }
  }
  delete s;
  return nullptr;
}

}  // namespace

bool OnRunStack(void (*body)(void*), void* context) {
  if (OnStack) {
    body(context);
    return true;
  }
  {
    const std::lock_guard made(StackMade);
    if (Stack == nullptr && (Stack = MakeStack()) == nullptr) return false;
    NestingLimit = Stack->nesting;
  }
  RunStack& s = *Stack;
  const std::lock_guard one(s.callers);
  std::unique_lock lock(s.m);
  s.done = false;
  s.body = body;
  s.context = context;
  s.cv.notify_all();
  s.cv.wait(lock, [&] { return s.done; });
  return true;
}

std::int32_t RunStackNesting() { return NestingLimit; }

#endif

CheckResult CheckText(std::string_view source, const CheckOptions& options, std::size_t block) {
  return Run({Job::Memory, source, block, nullptr, &options, nullptr});
}

CheckResult CheckFile(const std::string& path, const CheckOptions& options) {
  return Run({Job::File, {}, 0, &path, &options, nullptr});
}

CheckResult OutOfMemoryResult() {
  CheckResult result;
  RecordOutOfMemory(result, reinterpret_cast<const void*>(&OutOfMemoryResult));
  return result;
}
