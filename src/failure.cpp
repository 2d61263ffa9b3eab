#include "failure.h"

#include <cerrno>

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

// Never inlined, so that the return address is the raising code's.
[[noreturn, gnu::noinline]] void RaiseFailure(FailureKind kind, std::string message) {
  throw Failure{kind, std::move(message), ImageOffset(__builtin_return_address(0))};
}

[[noreturn, gnu::noinline]] void RaiseIoFailure(int err) {
  throw Failure{FailureKind::InputOutput, IoFailureText(err),
                ImageOffset(__builtin_return_address(0))};
}

std::string IoFailureText(int err) {
  struct Entry {
    int err;
    std::string_view text;
  };
  static constexpr Entry kTexts[] = {
      {ENOENT, "Datei nicht gefunden"},
      {ENOTDIR, "Ungültiger Dateiname"},
      {EMFILE, "Zu viele geöffnete Dateien"},
      {ENFILE, "Zu viele geöffnete Dateien"},
      {EACCES, "Dateizugriff verweigert"},
      {EPERM, "Dateizugriff verweigert"},
  };
  for (const Entry& e : kTexts)
    if (e.err == err) return std::string(e.text);
  return "E/A-Fehler " + std::to_string(err);
}

[[noreturn, gnu::noinline]] void RaiseCountOverflow() {
  throw Failure{FailureKind::IntegerOverflow, "Integerüberlauf",
                ImageOffset(__builtin_return_address(0))};
}

namespace {
struct KindNames {
  std::string_view name, code;
};
constexpr KindNames kKindNames[] = {
    {"InputOutputFailure", "F1"}, {"ConversionFailure", "F2"}, {"IntegerOverflow", "F3"},
    {"OutOfMemory", "F4"},        {"StackOverflow", "F5"}};
}  // namespace

std::string_view FailureKindName(FailureKind kind) {
  return kKindNames[static_cast<int>(kind)].name;
}

std::string_view FailureCode(FailureKind kind) {
  return kKindNames[static_cast<int>(kind)].code;
}
