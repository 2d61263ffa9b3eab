// The platform layer: the source and standard input as buffered byte streams,
// standard output, the failures that end a run, and text formatting. Built on
// POSIX and the C++ standard library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

// ---- Failures -------------------------------------------------------------

// Failures that are no diagnostic of the source. Each is raised where it
// arises, as an exception, and handled once, by the driver's failure report.
enum class FailureKind : std::uint8_t {
  InputOutput,
  Conversion,
  IntegerOverflow,
  OutOfMemory,
  StackOverflow,
};

struct Failure {
  FailureKind kind;
  std::string message;
  std::uintptr_t address;  // code address of the raise, relative to the image
};

// Thrown by a diagnostic once its line is written and the wait is over: ends
// the run with exit status 0.
struct RunEnded {};

// Raises `kind` with `message`, recording the caller's code address.
[[noreturn]] void RaiseFailure(FailureKind kind, std::string message);

// Raises an input/output failure for the system error number `err`, or for
// one of this layer's own codes below.
[[noreturn]] void RaiseIoFailure(int err);
inline constexpr int kIoNoInput = 104;   // standard input is not open
inline constexpr int kIoNoOutput = 105;  // standard output is not open

// The message of an input/output failure with code `err`.
std::string IoFailureText(int err);

// Raises the integer-overflow failure of a counter at 2147483647.
[[noreturn]] void RaiseCountOverflow();

// Raises `counter` by one; passing 2147483647 is an integer-overflow failure.
// Inline, since the line counter goes through it at every line end.
inline void RaiseCount(std::int32_t& counter) {
  if (counter == INT32_MAX) [[unlikely]]
    RaiseCountOverflow();
  ++counter;
}

// The identifier of a failure kind, as the report's first line shows it.
std::string_view FailureKindName(FailureKind kind);

// The code address of `ret` (a return address) relative to the image start.
std::uintptr_t ImageOffset(const void* ret);

// ---- Formatting -----------------------------------------------------------

// `pattern` with each "%s", "%d" or "%p" replaced by the next of `args`, in
// order. Only the pattern is scanned for placeholders; the arguments are
// copied unchanged, so source text can never act as a format.
std::string Format(std::string_view pattern,
                   std::initializer_list<std::string_view> args);

// ---- Byte streams ---------------------------------------------------------

// A buffered reader over a file descriptor or over bytes in memory. The bytes
// [cur, end) are read but not yet consumed; Refill fetches the next block.
// Readers behave exactly as if they took one byte at a time, asking before
// each whether one is left.
struct ByteStream {
  int fd = -1;              // -1: the stream reads bytes in memory only
  bool ownsFd = false;      // opened here, so closed here
  bool regularFile = false; // reads never block, and the offset can be reset
  int refuseCode = 0;       // nonzero: the first read fails with this code
  bool atEnd = false;       // a read found the end; no further reads happen
  std::size_t blockSize = 0;  // in memory: 0 hands over all bytes at once
  std::unique_ptr<unsigned char[]> block;
  const unsigned char* memoryEnd = nullptr;  // in memory: the end of the bytes
  const unsigned char* start = nullptr;  // first byte of the current block
  const unsigned char* cur = nullptr;
  const unsigned char* end = nullptr;
  unsigned char beforeStart = 0;  // the byte consumed just before `start`
};

// Fetches the next block into `s`. Returns false at the end of the stream
// (for good: later calls do not read again); a failed read raises an
// input/output failure.
bool Refill(ByteStream& s);

// The stream holds a byte or can fetch one.
inline bool HasByte(ByteStream& s) { return s.cur != s.end || Refill(s); }

// The byte consumed before the last one consumed (0 if there is none).
inline unsigned char ByteBeforeLast(const ByteStream& s) {
  return s.cur - 1 > s.start ? s.cur[-2] : s.beforeStart;
}

// The source and standard input of the current run. `Input` is `&SourceFile`
// when standard input is the source, so that the wait for Enter goes on from
// the byte after the last one that the scanner consumed.
extern ByteStream SourceFile;
extern ByteStream* Input;

// ---- The run's streams ----------------------------------------------------

// Where a run reads and writes: the process's own streams, or memory.
struct RunStreams {
  bool inMemory = false;
  std::string_view source;  // in memory: the source bytes
  std::size_t sourceBlock = 0;  // in memory: bytes of source per block, 0 all
  std::string_view input;   // in memory: what standard input holds
  std::string* output = nullptr;  // in memory: receives standard output
  std::string path;         // process: the source path; empty for stdin
};

// Prepares `SourceFile` (unopened), `Input` and standard output for a run.
void BeginRun(const RunStreams& streams);

// Opens the source: the file named by the path, or standard input.
void OpenSource();

// Closes the source if it was opened here.
void CloseSource();

// Leaves a shared, seekable standard input at the offset that one-byte reads
// would have left, so that a later reader of the same file goes on from the
// byte after the last one this run consumed. Never fails.
void EndRun();

// ---- Console --------------------------------------------------------------

// Writes `text` and a carriage return and line feed to standard output: at
// once on a terminal, else buffered until FlushOutput.
void WriteLine(std::string_view text);

// Writes out all buffered output.
void FlushOutput();

// Writes `text` followed by a carriage return and line feed and flushes, for
// the failure report: errors are ignored, as there is nowhere left to tell.
void WriteLastWords(std::string_view text);

// Reads and discards one line of standard input. A carriage return (with a
// line feed directly after it, when that is already at hand) or a line feed
// ends the line; at the end of standard input the wait is over at once.
void WaitForEnter();

// Runs `body` on a thread with a stack of `stackBytes`, so that deep nesting
// in the source never meets the process's own stack limit. Returns false if
// the thread could not be made.
bool RunOnOwnStack(void (*body)(), std::size_t stackBytes);
