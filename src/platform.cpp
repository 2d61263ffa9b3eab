#include "platform.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

// Linker-provided start of the program's image (also with PIE).
extern "C" const char __executable_start[];

// ---- Failures -------------------------------------------------------------

std::uintptr_t ImageOffset(const void* ret) {
  return reinterpret_cast<std::uintptr_t>(ret) -
         reinterpret_cast<std::uintptr_t>(__executable_start);
}

// Never inlined, so that the return address is the raising code's.
[[noreturn, gnu::noinline]] void RaiseFailure(FailureKind kind,
                                              std::string message) {
  throw Failure{kind, std::move(message),
                ImageOffset(__builtin_return_address(0))};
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
  return Format("E/A-Fehler %d", {std::to_string(err)});
}

[[noreturn, gnu::noinline]] void RaiseCountOverflow() {
  throw Failure{FailureKind::IntegerOverflow, "Integerüberlauf",
                ImageOffset(__builtin_return_address(0))};
}

std::string_view FailureKindName(FailureKind kind) {
  static constexpr std::string_view kNames[] = {
      "InputOutputFailure", "ConversionFailure", "IntegerOverflow",
      "OutOfMemory", "StackOverflow"};
  return kNames[static_cast<int>(kind)];
}

// ---- Formatting -----------------------------------------------------------

std::string Format(std::string_view pattern,
                   std::initializer_list<std::string_view> args) {
  std::string out;
  const std::string_view* arg = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const bool placeholder = pattern[i] == '%' && i + 1 < pattern.size() &&
                             (pattern[i + 1] == 's' || pattern[i + 1] == 'd' ||
                              pattern[i + 1] == 'p');
    if (placeholder && arg != args.end()) {
      out += *arg++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// ---- Byte streams ---------------------------------------------------------

ByteStream SourceFile;
ByteStream* Input = nullptr;

namespace {

ByteStream StdinStream;  // standard input when it is not the source

constexpr std::size_t kSourceBlock = 64 * 1024;

struct OutputState {
  int fd = 1;
  bool usable = true;
  bool lineFlush = false;            // a terminal sees each line at once
  std::string* capture = nullptr;    // in memory: the bytes go here
  std::string pending;
};
OutputState Output;

RunStreams Streams;

// True when `fd` is an open descriptor.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

// A closed standard descriptor would be handed out again by the next open,
// so that the source file would pose as standard input or output. Its slot is
// filled with /dev/null and the stream marked unusable instead.
bool ReserveStandardFd(int fd) {
  if (IsOpen(fd)) return true;
  const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  if (null >= 0 && null != fd) {
    dup2(null, fd);
    close(null);
  }
  return false;
}

void InitStream(ByteStream& s, int fd, std::size_t blockSize) {
  s = ByteStream{};
  s.fd = fd;
  s.blockSize = blockSize;
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return;
  s.regularFile = S_ISREG(st.st_mode);
  // A device other than a terminal has no size, so that its read position is
  // at its end from the start: it reads as empty, and an endless one such as
  // /dev/zero cannot keep the run going forever.
  s.atEnd = S_ISCHR(st.st_mode) && !isatty(fd);
}

// Prepares SourceFile to read `fd`. A terminal has no size and no read
// position, so it cannot be the source: its first read fails as those
// queries fail on it.
void InitSource(int fd) {
  InitStream(SourceFile, fd, kSourceBlock);
  if (isatty(fd)) SourceFile.refuseCode = ESPIPE;
}

// The end of the block of memory that starts at `from`.
const unsigned char* MemoryBlockEnd(const ByteStream& s, const unsigned char* from) {
  const auto left = static_cast<std::size_t>(s.memoryEnd - from);
  return s.blockSize == 0 || left < s.blockSize ? s.memoryEnd : from + s.blockSize;
}

// Prepares `s` to hand over `bytes` in blocks of `blockSize` bytes (0: all
// at once), as a file is read in blocks.
void InitMemoryStream(ByteStream& s, std::string_view bytes, std::size_t blockSize = 0) {
  s = ByteStream{};
  s.blockSize = blockSize;
  s.start = s.cur = reinterpret_cast<const unsigned char*>(bytes.data());
  s.memoryEnd = s.start + bytes.size();
  s.end = MemoryBlockEnd(s, s.start);
}

// The code for a failed open of `path` with `err`. The system says "no such
// file" also when a directory on the path is missing; that case is told apart
// by looking at the directory part, as the user needs to know which it was.
int OpenErrorCode(const std::string& path, int err) {
  if (err != ENOENT) return err;
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ENOENT;
  const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ENOTDIR;
  return ENOENT;
}

}  // namespace

bool Refill(ByteStream& s) {
  if (s.refuseCode != 0) RaiseIoFailure(s.refuseCode);
  if (s.atEnd) return false;
  if (s.end != s.start) s.beforeStart = s.end[-1];
  if (s.fd < 0) {
    s.start = s.cur = s.end;
    s.end = MemoryBlockEnd(s, s.start);
    s.atEnd = s.start == s.end;
    return !s.atEnd;
  }
  if (!s.block) s.block = std::make_unique<unsigned char[]>(s.blockSize);
  ssize_t n;
  do {
    n = read(s.fd, s.block.get(), s.blockSize);
  } while (n < 0 && errno == EINTR);
  if (n < 0) RaiseIoFailure(s.fd == 0 && errno == EBADF ? kIoNoInput : errno);
  s.start = s.cur = s.block.get();
  s.end = s.start + n;
  s.atEnd = n == 0;
  return n != 0;
}

void BeginRun(const RunStreams& streams) {
  Streams = streams;
  Output = OutputState{};
  Output.pending.reserve(4096);  // enough for every line of a run
  if (streams.inMemory) {
    Output.capture = streams.output;
    InitMemoryStream(SourceFile, streams.source, streams.sourceBlock);
    InitMemoryStream(StdinStream, streams.input);
    Input = &StdinStream;
    return;
  }
  const bool stdinOpen = ReserveStandardFd(0);
  Output.usable = ReserveStandardFd(1);
  Output.lineFlush = Output.usable && isatty(1);
  SourceFile = ByteStream{};
  // Standard input is read one byte at a time when it is not the source, so
  // that the wait for Enter takes one line and leaves the rest to others.
  InitStream(StdinStream, 0, 1);
  if (!stdinOpen) StdinStream.refuseCode = kIoNoInput;
  Input = &StdinStream;
}

void OpenSource() {
  if (Streams.inMemory) return;
  if (Streams.path.empty()) {
    InitSource(0);
    if (StdinStream.refuseCode != 0) SourceFile.refuseCode = StdinStream.refuseCode;
    Input = &SourceFile;
    return;
  }
  const int fd = open(Streams.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) RaiseIoFailure(OpenErrorCode(Streams.path, errno));
  InitSource(fd);
  SourceFile.ownsFd = true;
}

void CloseSource() {
  if (!SourceFile.ownsFd) return;
  SourceFile.ownsFd = false;
  if (close(SourceFile.fd) != 0) RaiseIoFailure(errno);
}

void EndRun() {
  ByteStream& in = *Input;
  if (in.fd == 0 && in.regularFile && in.cur != in.end)
    lseek(0, -static_cast<off_t>(in.end - in.cur), SEEK_CUR);
  if (SourceFile.ownsFd) close(SourceFile.fd);
  SourceFile = ByteStream{};
  StdinStream = ByteStream{};
  Input = &StdinStream;
}

// ---- Console --------------------------------------------------------------

void WriteLine(std::string_view text) {
  if (!Output.usable) RaiseIoFailure(kIoNoOutput);
  Output.pending += text;
  Output.pending += "\r\n";
  if (Output.lineFlush) FlushOutput();
}

void FlushOutput() {
  if (Output.capture != nullptr) {
    *Output.capture += Output.pending;
    Output.pending.clear();
    return;
  }
  std::size_t done = 0;
  while (done < Output.pending.size()) {
    const ssize_t n = write(Output.fd, Output.pending.data() + done,
                            Output.pending.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Output.pending.erase(0, done);
      RaiseIoFailure(errno == EBADF ? kIoNoOutput : errno);
    }
    done += static_cast<std::size_t>(n);
  }
  Output.pending.clear();
}

void WriteLastWords(std::string_view text) {
  try {
    if (!Output.usable) return;
    Output.pending += text;
    Output.pending += "\r\n";
    FlushOutput();
  } catch (const Failure&) {
  } catch (const std::bad_alloc&) {
  }
}

void WaitForEnter() {
  ByteStream& in = *Input;
  while (HasByte(in)) {
    const unsigned char b = *in.cur++;
    if (b == '\n') return;
    if (b == '\r') {
      // Take a line feed along, but never block for it: look only at what is
      // at hand, or in a file, where reading cannot block.
      if (in.cur != in.end || (in.regularFile && HasByte(in))) {
        if (*in.cur == '\n') ++in.cur;
      }
      return;
    }
  }
}

// ---- Threads --------------------------------------------------------------

namespace {
void* ThreadBody(void* body) {
  reinterpret_cast<void (*)()>(body)();
  return nullptr;
}
}  // namespace

bool RunOnOwnStack(void (*body)(), std::size_t stackBytes) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_t thread;
  const bool made = pthread_attr_setstacksize(&attr, stackBytes) == 0 &&
                    pthread_create(&thread, &attr, ThreadBody,
                                   reinterpret_cast<void*>(body)) == 0;
  pthread_attr_destroy(&attr);
  if (made) pthread_join(thread, nullptr);
  return made;
}
