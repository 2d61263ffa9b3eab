// Failures that are no diagnostic of the source: the source cannot be opened
// or read, a number does not convert, a counter or the memory or the stack
// runs out. Each is raised where it arises, as an exception, and turned into
// the check's result once, by the run.
//
// Every failure has two texts from the one table in failure.cpp: the console
// form's, exact to the byte, and a plain English one for the other forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// In the order of their codes: F1, L1 (a number that does not convert), F3
// to F5.
enum class FailureKind : std::uint8_t {
  InputOutput,
  Conversion,
  IntegerOverflow,
  OutOfMemory,
  StackOverflow,
};

struct Failure {
  FailureKind kind;
  std::string message;  // the console form's text, as its failure report shows it
  std::string english;  // the same in plain English, for the other forms
  std::uintptr_t address;  // code address of the raise, relative to the image
};

// Raises `kind`, its texts filled in with `detail` (the literal that does not
// convert), recording the caller's code address.
[[noreturn]] void RaiseFailure(FailureKind kind, std::string_view detail = {});

// Raises an input/output failure for the system error number `err`, or for
// the code below.
[[noreturn]] void RaiseIoFailure(int err);
inline constexpr int kIoNoInput = 104;  // standard input is not open
// A directory on the path is missing (the system says ENOENT, as for a
// missing file); no error number is negative.
inline constexpr int kIoNoDirectory = -1;

// The failure `kind` (not an input/output one) or the input/output failure
// `err`, with its texts, as raised at `address`.
Failure MakeFailure(FailureKind kind, std::string_view detail, std::uintptr_t address);
Failure MakeIoFailure(int err, std::uintptr_t address);

// Raises the integer-overflow failure of a counter at 2147483647.
[[noreturn]] void RaiseCountOverflow();

// Raises `counter` by one; passing 2147483647 is an integer-overflow failure.
// Inline, since the line counter goes through it at every line end.
inline void RaiseCount(std::int32_t& counter) {
  if (counter == INT32_MAX) [[unlikely]]
    RaiseCountOverflow();
  ++counter;
}

// The identifier of a failure kind, as the report's first line shows it;
// its stable code; and its name in the JSON form.
std::string_view FailureKindName(FailureKind kind);
std::string_view FailureCode(FailureKind kind);
std::string_view FailureJsonName(FailureKind kind);

// Whether a failure of `kind` is a fault of the program checked rather than
// a source that could not be checked: a number that does not convert. The
// console form reports it as a failure all the same.
bool IsProgramFault(FailureKind kind);

// The code address of `ret` (a return address) relative to the image start.
std::uintptr_t ImageOffset(const void* ret);
