#include "failure.h"

#include <cerrno>

#include "diagnostics.h"

#if defined(__EMSCRIPTEN__)
// WebAssembly code has no addresses in an image: every report names 0.
std::uintptr_t ImageOffset(const void*) { return 0; }
#else
// Linker-provided start of the program's image (also with PIE).
extern "C" const char __executable_start[];

std::uintptr_t ImageOffset(const void* ret) {
  return reinterpret_cast<std::uintptr_t>(ret) -
         reinterpret_cast<std::uintptr_t>(__executable_start);
}
#endif

namespace {

// The one table of failure texts: per kind its report identifier, stable
// code (a number that does not convert is the program's fault, L1, apart from
// the failures F1 to F5), JSON name, and its texts ("%s" marks the detail), the console's and English.
// The input/output texts depend on the error number (below).
struct KindInfo {
  std::string_view name, code, json, console, english;
};
constexpr KindInfo kKinds[] = {
    {"InputOutputFailure", "F1", "input-output", "", ""},
    {"ConversionFailure", "L1", "conversion", "'%s' ist kein gültiger Integerwert",
     "'%s' is not a valid integer"},
    {"IntegerOverflow", "F3", "integer-overflow", "Integerüberlauf", "Integer overflow"},
    {"OutOfMemory", "F4", "out-of-memory", "Zu wenig Arbeitsspeicher", "Out of memory"},
    {"StackOverflow", "F5", "stack-overflow", "Stack-Überlauf", "Stack overflow"},
};

const KindInfo& Info(FailureKind kind) { return kKinds[static_cast<int>(kind)]; }

// The input/output texts by error number; any other number is worded with
// the number itself.
struct IoText {
  int err;
  std::string_view console, english;
};
constexpr IoText kIoTexts[] = {
    {ENOENT, "Datei nicht gefunden", "No such file"},
    {kIoNoDirectory, "Ungültiger Dateiname", "No such directory"},
    {ENOTDIR, "Ungültiger Dateiname", "Not a directory"},
    {EMFILE, "Zu viele geöffnete Dateien", "Too many open files"},
    {ENFILE, "Zu viele geöffnete Dateien", "Too many open files in system"},
    {EACCES, "Dateizugriff verweigert", "Permission denied"},
    {EPERM, "Dateizugriff verweigert", "Operation not permitted"},
    {EISDIR, "", "Is a directory"},
    {ESPIPE, "", "Cannot read a terminal"},
    {EIO, "", "Input/output error"},
    {ENAMETOOLONG, "", "File name too long"},
    {ELOOP, "", "Too many levels of symbolic links"},
    {kIoNoInput, "", "Standard input is not open"},
};

}  // namespace

Failure MakeFailure(FailureKind kind, std::string_view detail, std::uintptr_t address) {
  const KindInfo& info = Info(kind);
  return {kind, Format(info.console, {detail}), Format(info.english, {detail}), address};
}

Failure MakeIoFailure(int err, std::uintptr_t address) {
  Failure failure{FailureKind::InputOutput, "E/A-Fehler " + std::to_string(err),
                  "Input/output error " + std::to_string(err), address};
  for (const IoText& t : kIoTexts) {
    if (t.err != err) continue;
    if (!t.console.empty()) failure.message = t.console;
    failure.english = t.english;
  }
  return failure;
}

// Never inlined, so that the return address is the raising code's.
[[noreturn, gnu::noinline]] void RaiseFailure(FailureKind kind, std::string_view detail) {
  throw MakeFailure(kind, detail, ImageOffset(__builtin_return_address(0)));
}

[[noreturn, gnu::noinline]] void RaiseIoFailure(int err) {
  throw MakeIoFailure(err, ImageOffset(__builtin_return_address(0)));
}

[[noreturn, gnu::noinline]] void RaiseCountOverflow() {
  throw MakeFailure(FailureKind::IntegerOverflow, {}, ImageOffset(__builtin_return_address(0)));
}

std::string_view FailureKindName(FailureKind kind) { return Info(kind).name; }
std::string_view FailureCode(FailureKind kind) { return Info(kind).code; }
std::string_view FailureJsonName(FailureKind kind) { return Info(kind).json; }

bool IsProgramFault(FailureKind kind) { return kind == FailureKind::Conversion; }
