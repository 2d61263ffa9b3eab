#include "check.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>

#include "diagnostics.h"
#include "failure.h"
#include "hints.h"
#include "ident_table.h"
#include "parser.h"
#include "scanner.h"
#include "source.h"

#if !defined(__EMSCRIPTEN__)
#include <pthread.h>
#endif

namespace {

// ---- One check -------------------------------------------------------------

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

void RecordFailure(CheckResult& result, const Failure& failure, bool scanning) {
  result.outcome = Outcome::Failure;
  result.failure = failure;
  Finding f;
  f.code = FailureCode(failure.kind);
  f.message = failure.message;
  // A line counter that has run out can number no line.
  if (scanning && HasToken(failure.kind) && LineNr < INT32_MAX) f.span = TokenSpan();
  result.findings.push_back(std::move(f));
}

// The out-of-memory failure, raised at `where`. The result says so even if
// its message cannot be had.
void RecordOutOfMemory(CheckResult& result, const void* where) {
  result.outcome = Outcome::Failure;
  result.failure = Failure{FailureKind::OutOfMemory, {}, ImageOffset(where)};
  try {
    RecordFailure(result, Failure{FailureKind::OutOfMemory, "Zu wenig Arbeitsspeicher",
                                  result.failure->address},
                  false);
  } catch (const std::bad_alloc&) {
  }
}

// The check itself, from opening the source to its end; returns only for a
// source without errors.
void Scan(const Job& job, bool& scanning) {
  if (job.from == Job::Memory)
    OpenMemorySource(job.text, job.block);
  else
    OpenFileSource(*job.path);
  StartScan();
  scanning = true;
  GetSymbol();
  ParseModule();
  CloseSource();
}

// Runs one check on the run stack; every way it can end arrives here.
void RunJob(const Job& job) {
  CheckResult& result = *job.result;
  bool scanning = false;
  // Hints read the text, so only a check of text in memory gives them.
  const bool hints = job.options->hints && job.from == Job::Memory;
  HintContext hintContext;
  try {
    try {
      const CheckOptions& options = *job.options;
      InitDiagnostics(result, options.allErrors ? std::max(options.maxErrors, 1) : 0);
      InitIdentTable();
      InitParser(RunStackNesting(), job.options->recordNames ? &result.names : nullptr,
                 hints ? &hintContext : nullptr);
      Scan(job, scanning);
    } catch (const RunEnded&) {
    } catch (const Resync&) {
      // An error at the module's own level that recovery cannot resume:
      // the check ends with what it found.
    } catch (const Failure& failure) {
      RecordFailure(result, failure, scanning);
    }
  } catch (const std::bad_alloc&) {
    // Out of memory anywhere, also while a failure was being recorded. What
    // the check holds is given back first, so that the result can be made.
    ReleaseIdentTable();
    result.names = NameIndex{};
    hintContext = {};
    RecordOutOfMemory(result, reinterpret_cast<const void*>(&RunJob));
  }
  FinishNames();
  ReleaseSource();
  try {
    if (hints) AddHints(result, job.text, hintContext);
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
std::int32_t Nesting = kMaxNesting;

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
    Nesting = Stack->nesting;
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

std::int32_t RunStackNesting() { return Nesting; }

#endif

CheckResult CheckText(std::string_view source, const CheckOptions& options, std::size_t block) {
  return Run({Job::Memory, source, block, nullptr, &options, nullptr});
}

CheckResult CheckFile(const std::string& path, const CheckOptions& options) {
  return Run({Job::File, {}, 0, &path, &options, nullptr});
}
